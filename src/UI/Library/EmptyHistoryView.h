#pragma once

#include "UI/Library/LocalizedWidget.h"

class QLabel;

namespace corvalo {

// What the list and the detail pane show when there is nothing to show: a large clock
// symbol over "No history yet", centred.
class EmptyHistoryView : public LocalizedWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 40;

    explicit EmptyHistoryView(QWidget* parent = nullptr);

    QString title() const;

protected:
    void retranslate() override;
    void applyColors() override;

private:
    QLabel* m_symbol;
    QLabel* m_title;
};

} // namespace corvalo
