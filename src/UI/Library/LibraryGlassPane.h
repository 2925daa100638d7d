#pragma once

#include <QWidget>

namespace corvalo {

// The rounded glass card on which the list and the detail pane sit: a translucent surface
// over the panel's backdrop, with a faint edge.
class LibraryGlassPane : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 22;

    explicit LibraryGlassPane(QWidget* parent = nullptr, qreal radius = cornerRadius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};

} // namespace corvalo
