#pragma once

#include "Intelligence/ModelAvailability.h"

#include <QLabel>

namespace corvalo {

// The on-device model's availability as a small capsule: green text when the model
// can be used, the secondary colour otherwise.
class FoundationAvailabilityBadge : public QLabel {
    Q_OBJECT

public:
    explicit FoundationAvailabilityBadge(QWidget* parent = nullptr);

    void setAvailability(FoundationModelAvailability availability);
    FoundationModelAvailability availability() const { return m_availability; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FoundationModelAvailability m_availability = FoundationModelAvailability::modelNotEnabled;
};

} // namespace corvalo
