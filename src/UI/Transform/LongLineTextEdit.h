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
// Line ends stay as given: the document ends a paragraph at a CR LF (one line end), a lone
// CR or a line feed, and the text keeps the CR LF and the CR; the LF of a CR LF has no place
// in the document.
class LongLineTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    // Characters of a line per paragraph at most.
    static constexpr qsizetype paragraphLength = 2048;

    explicit LongLineTextEdit(QWidget* parent = nullptr);

    // Shows the text, replacing only what differs at the end of the text shown before;
    // returns how many units at the start stayed as they were.
    qsizetype showText(QStringView text);
    // Makes room for a text of the size, which a text shown a stretch at a time grows to:
    // grown by appending, its copy would be moved whole at each doubling, in one turn.
    void reserve(qsizetype size);
    // The text as shown or edited, its line ends as given.
    const QString& text() const { return m_shown; }
    // Soft breaks in the document, for tests.
    qsizetype softBreakCount() const { return static_cast<qsizetype>(m_softBreaks.size()); }

    // One edit of the text, in units of text(): the units `removedText` at `at` replaced by
    // `addedText`.
    struct Edit {
        qsizetype at = 0;
        QString removedText;
        QString addedText;
    };
    // The user's edit since the last call, while it was exactly one; else none (nothing
    // changed, the text was shown anew, or more changed than one edit says).
    std::optional<Edit> takeEdit();

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    void documentChanged(int position, int removed, int added);
    // The document positions [from, to) read back without the soft breaks.
    QString documentTextBetween(int from, int to) const;
    // The text offset of a document position; after the hidden LF of a CR LF there.
    qsizetype textOffsetAt(int position) const;
    // The text offset of the unit after soft break k.
    qsizetype softBreakOffset(qsizetype k) const;
    // The number of soft breaks before the character at the text offset.
    qsizetype softBreaksBefore(qsizetype offset) const;
    // The number of hidden LFs before the text offset.
    qsizetype hiddenFeedsBefore(qsizetype offset) const;

    std::vector<int> m_softBreaks; // document positions of the soft break characters
    // Document positions of the LFs of CR LFs: right after the line end the CR stands for.
    std::vector<int> m_hiddenFeeds;
    QString m_shown;               // text() as it was last shown or edited
    bool m_applying = false;
    std::optional<Edit> m_edit; // the edit not yet taken
    int m_editsUntaken = 0;
};

} // namespace corvalo
