#pragma once

#include <QPlainTextEdit>

#include <optional>
#include <vector>

namespace corvalo {

// A plain-text editor for texts whose lines may run to megabytes, as a model's answer
// can. A paragraph is laid out whole whenever it changes, so one long line would cost the
// main thread its whole length at every piece appended: lines are therefore held as
// paragraphs of a few thousand characters, joined by soft breaks that the text it gives
// (text(), and what a copy puts on the clipboard) does not contain. The user's edits keep
// the soft breaks where they were; deleting one joins its two parts.
class LongLineTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    // Characters of a line per paragraph at most.
    static constexpr qsizetype paragraphLength = 2048;

    explicit LongLineTextEdit(QWidget* parent = nullptr);

    // Shows the text, replacing only what differs at the end of the text shown before;
    // returns how many units at the start stayed as they were. Line ends are shown as line
    // feeds (CR LF and a lone CR too), as text() then gives them.
    qsizetype showText(QStringView text);
    // The text without the soft breaks.
    QString text() const;
    // Soft breaks in the document, for tests.
    qsizetype softBreakCount() const { return static_cast<qsizetype>(m_softBreaks.size()); }

    // One edit of the text, in units of text(): `removed` units at `at` replaced by `added`.
    struct Edit {
        qsizetype at = 0;
        qsizetype removed = 0;
        qsizetype added = 0;
        QString textBefore; // text() before the edit
    };
    // The user's edit since the last call, while it was exactly one; else none (nothing
    // changed, the text was shown anew, or more changed than one edit says).
    std::optional<Edit> takeEdit();

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    void documentChanged(int position, int removed, int added);
    // The text of the document positions [from, to) without the soft breaks.
    QString textBetween(int from, int to) const;
    // The number of soft breaks before the character at the text offset.
    qsizetype softBreaksBefore(qsizetype offset) const;

    std::vector<int> m_softBreaks; // document positions of the soft break characters
    QString m_shown;               // text() as it was last shown or edited
    bool m_applying = false;
    std::optional<Edit> m_edit; // the edit not yet taken
    int m_editsUntaken = 0;
};

} // namespace corvalo
