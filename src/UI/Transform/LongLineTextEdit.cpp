#include "UI/Transform/LongLineTextEdit.h"

#include "Models/TextRules.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace corvalo {

namespace {

bool isParagraphEnd(QChar character) {
    return character == QLatin1Char('\n') || character == QLatin1Char('\r') ||
           character == QChar::ParagraphSeparator;
}

// Whether the unit at the offset is the LF of a CR LF, which the document leaves out.
bool isHiddenFeed(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text.at(at) == QLatin1Char('\n') &&
           text.at(at - 1) == QLatin1Char('\r');
}

// Where a paragraph that starts at start ends when the line goes on past its length: after
// a space near the end when there is one, so that words stay whole, and never between the
// two halves of a surrogate pair.
qsizetype softBreakAt(QStringView text, qsizetype start) {
    const qsizetype limit = start + LongLineTextEdit::paragraphLength;
    for (qsizetype at = limit; at > limit - LongLineTextEdit::paragraphLength / 8; --at) {
        if (text.at(at - 1).isSpace()) {
            return at;
        }
    }
    return text.at(limit).isLowSurrogate() ? limit - 1 : limit;
}

} // namespace

LongLineTextEdit::LongLineTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, &LongLineTextEdit::documentChanged);
}

qsizetype LongLineTextEdit::textOffsetAt(int position) const {
    const auto softBefore = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), position);
    const auto feedsUpTo = std::upper_bound(m_hiddenFeeds.begin(), m_hiddenFeeds.end(), position);
    return position - (softBefore - m_softBreaks.begin()) + (feedsUpTo - m_hiddenFeeds.begin());
}

qsizetype LongLineTextEdit::softBreakOffset(qsizetype k) const {
    const int position = m_softBreaks[k];
    const auto feedsUpTo = std::upper_bound(m_hiddenFeeds.begin(), m_hiddenFeeds.end(), position);
    return position - k + (feedsUpTo - m_hiddenFeeds.begin());
}

qsizetype LongLineTextEdit::softBreaksBefore(qsizetype offset) const {
    // The soft break k stands before the unit at softBreakOffset(k).
    qsizetype low = 0;
    qsizetype high = static_cast<qsizetype>(m_softBreaks.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (softBreakOffset(middle) <= offset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

qsizetype LongLineTextEdit::hiddenFeedsBefore(qsizetype offset) const {
    // The hidden feed j is the unit at its position, less the soft breaks before it, plus
    // the j hidden feeds before it.
    qsizetype low = 0;
    qsizetype high = static_cast<qsizetype>(m_hiddenFeeds.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const int position = m_hiddenFeeds[middle];
        const qsizetype softBefore =
            std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), position) - m_softBreaks.begin();
        if (position - softBefore + middle < offset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void LongLineTextEdit::reserve(qsizetype size) {
    if (size <= m_shown.capacity()) {
        return;
    }
    // A new buffer that the text is copied into, not a reallocated one: a reallocation copies
    // the whole old buffer, room not used yet included. With room for keys typed meanwhile,
    // and twice the room it had at least, as a text that goes on growing needs.
    QString larger;
    larger.reserve(std::max(size + size / 8, 2 * m_shown.capacity()));
    larger.append(m_shown);
    m_shown = std::move(larger);
}

qsizetype LongLineTextEdit::showText(QStringView text) {
    if (text == m_shown) {
        return text.size();
    }
    // An edit not taken is dropped with the text it was made in.
    m_edit.reset();
    if (text.isEmpty()) {
        // A fresh document: an emptied one would keep the old text's storage.
        m_applying = true;
        clear();
        m_applying = false;
        m_softBreaks.clear();
        m_hiddenFeeds.clear();
        m_shown = QString();
        return 0;
    }
    const qsizetype common = text::commonPrefixLength(text, m_shown);
    // Laid out again from the start of the paragraph where the texts part.
    qsizetype start = 0;
    for (qsizetype at = common; at > 0; --at) {
        if (isParagraphEnd(text.at(at - 1))) {
            start = at;
            break;
        }
        if (common - at > paragraphLength) {
            break;
        }
    }
    const qsizetype breaks = softBreaksBefore(common);
    if (breaks > 0) {
        start = std::max(start, softBreakOffset(breaks - 1));
    }
    // The LF of a CR LF is no paragraph's start: from its CR on, which the paragraph before
    // ends with (a CR that ended the text before may have been given its LF).
    if (isHiddenFeed(text, start)) {
        --start;
    }
    const qsizetype kept = softBreaksBefore(start);
    const qsizetype keptFeeds = hiddenFeedsBefore(start);
    m_softBreaks.resize(kept);
    m_hiddenFeeds.resize(keptFeeds);

    const int documentStart = static_cast<int>(start + kept - keptFeeds);
    for (qsizetype at = start; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !isParagraphEnd(text.at(end))) {
            ++end;
        }
        // Document positions: the text before, plus the soft breaks, less the hidden feeds.
        const auto documentPosition = [this](qsizetype offset) {
            return static_cast<int>(offset + static_cast<qsizetype>(m_softBreaks.size()) -
                                    static_cast<qsizetype>(m_hiddenFeeds.size()));
        };
        for (qsizetype piece = at; end - piece > paragraphLength;) {
            const qsizetype cut = softBreakAt(text, piece);
            m_softBreaks.push_back(documentPosition(cut));
            piece = cut;
        }
        at = end + 1;
        if (isHiddenFeed(text, at)) {
            m_hiddenFeeds.push_back(documentPosition(at));
            ++at;
        }
    }

    m_applying = true;
    QTextDocument* shownDocument = document();
    // The shown pieces are not the user's edits: they are not undone one by one.
    shownDocument->setUndoRedoEnabled(false);
    QTextCursor cursor(shownDocument);
    // A text that grows keeps all that is shown: its new soft breaks go in as line feeds and
    // its new end after them. Nothing is removed, so the document never compacts its
    // storage, which costs the whole text.
    const bool grows = common == m_shown.size();
    qsizetype firstAppended = kept;
    if (grows) {
        for (; firstAppended < static_cast<qsizetype>(m_softBreaks.size()); ++firstAppended) {
            if (softBreakOffset(firstAppended) >= common) {
                break;
            }
            cursor.setPosition(m_softBreaks[firstAppended]);
            cursor.insertText(QStringLiteral("\n"));
        }
    }
    const qsizetype from = grows ? common : start;
    // The text from there, with a line feed at every soft break.
    QString inserted;
    inserted.reserve(text.size() - from + static_cast<qsizetype>(m_softBreaks.size()) - firstAppended);
    qsizetype at = from;
    for (qsizetype k = firstAppended; k < static_cast<qsizetype>(m_softBreaks.size()); ++k) {
        const qsizetype offset = softBreakOffset(k);
        inserted.append(text.mid(at, offset - at));
        inserted.append(QLatin1Char('\n'));
        at = offset;
    }
    inserted.append(text.mid(at));
    // Each line end goes in as one line feed (a soft break never stands next to a CR).
    if (isHiddenFeed(text, from)) {
        inserted.remove(0, 1);
    }
    if (inserted.contains(QLatin1Char('\r'))) {
        inserted.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    cursor.setPosition(grows ? shownDocument->characterCount() - 1 : documentStart);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    shownDocument->setUndoRedoEnabled(true);
    m_applying = false;
    // Kept by appending: a streamed answer costs the length of each piece, not its own.
    m_shown.truncate(common);
    m_shown.append(text.mid(common));
    return common;
}

void LongLineTextEdit::documentChanged(int position, int removed, int added) {
    if (m_applying) {
        m_edit.reset();
        m_editsUntaken = 0;
        return;
    }
    // The user's edit: soft breaks inside the removed stretch are gone, and so are the hidden
    // LFs of the line ends removed; those after it move.
    const auto first = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), position);
    const auto last = std::lower_bound(first, m_softBreaks.end(), position + removed);
    const auto firstFeed = std::upper_bound(m_hiddenFeeds.begin(), m_hiddenFeeds.end(), position);
    const auto lastFeed = std::upper_bound(firstFeed, m_hiddenFeeds.end(), position + removed);
    const qsizetype at = position - (first - m_softBreaks.begin()) + (firstFeed - m_hiddenFeeds.begin());
    const qsizetype removedUnits = removed - (last - first) + (lastFeed - firstFeed);
    const auto next = m_softBreaks.erase(first, last);
    for (auto it = next; it != m_softBreaks.end(); ++it) {
        *it += added - removed;
    }
    const auto nextFeed = m_hiddenFeeds.erase(firstFeed, lastFeed);
    for (auto it = nextFeed; it != m_hiddenFeeds.end(); ++it) {
        *it += added - removed;
    }
    // Only the edited stretch is read: the text may run to megabytes, an edit is a key.
    // An edit never makes a soft break, so the added stretch holds none.
    const int length = document()->characterCount() - 1;
    const qsizetype expected =
        length - static_cast<qsizetype>(m_softBreaks.size()) + static_cast<qsizetype>(m_hiddenFeeds.size());
    ++m_editsUntaken;
    if (at + removedUnits > m_shown.size() || m_shown.size() - removedUnits + added != expected ||
        position + added > length) {
        // The document reported a wider stretch than it changed (it may, on a first edit):
        // the text is read back whole, its line ends as the document has them.
        m_hiddenFeeds.clear();
        m_shown = documentTextBetween(0, length);
        m_edit.reset();
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    QString inserted = cursor.selectedText();
    inserted.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    m_edit = Edit{at, m_shown.mid(at, removedUnits), inserted};
    m_shown.replace(at, removedUnits, inserted);
}

std::optional<LongLineTextEdit::Edit> LongLineTextEdit::takeEdit() {
    const std::optional<Edit> edit = m_editsUntaken == 1 ? m_edit : std::nullopt;
    m_edit.reset();
    m_editsUntaken = 0;
    return edit;
}

QString LongLineTextEdit::documentTextBetween(int from, int to) const {
    // The raw text keeps no-break spaces as they are; paragraphs end in U+2029 there.
    QString text = document()->toRawText().mid(from, to - from);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Back to front, so that the offsets ahead stay right.
    const auto first = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), from);
    const auto last = std::lower_bound(first, m_softBreaks.end(), to);
    for (auto it = last; it != first;) {
        --it;
        text.remove(*it - from, 1);
    }
    return text;
}

QMimeData* LongLineTextEdit::createMimeDataFromSelection() const {
    // The selection as the text has it: without soft breaks, its line ends as given.
    const QTextCursor cursor = textCursor();
    const qsizetype from = textOffsetAt(cursor.selectionStart());
    auto* data = new QMimeData;
    data->setText(m_shown.mid(from, textOffsetAt(cursor.selectionEnd()) - from));
    return data;
}

} // namespace corvalo
