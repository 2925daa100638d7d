#pragma once

#include "UI/Library/LocalizedWidget.h"
#include <QList>

class QLabel;

namespace corvalo {

class ShortcutHint;

// The line under the header: how many items match, then the hints for moving, using,
// pasting as plain text and the command palette. Where the line is short of room the
// hints give way from its end (the Commands button shows ⌃K too); the count stays.
class LibraryHintRow : public LocalizedWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 9;
    static constexpr int sidePadding = 4;

    explicit LibraryHintRow(QWidget* parent = nullptr);

    // Every match, not only the rows the list has rendered.
    void setResultCount(qsizetype count);
    QString resultCountText() const;
    const QList<ShortcutHint*>& hints() const { return m_hints; }

    // The count alone: the hints give way.
    QSize minimumSizeHint() const override;

protected:
    void retranslate() override;
    void applyColors() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCount();
    // Shows the leading hints that fit beside the count.
    void placeHints();

    qsizetype m_count = 0;
    QLabel* m_countLabel;
    QList<ShortcutHint*> m_hints;
};

} // namespace corvalo
