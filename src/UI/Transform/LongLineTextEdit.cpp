#include "UI/Transform/LongLineTextEdit.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace corvalo {

namespace {

bool isParagraphEnd(QChar character) {
    return character == QLatin1Char('\n') || character == QChar::ParagraphSeparator;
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

// How many units at the start the two texts share; compared a block at a time, as the
// texts of a streamed answer share all but their ends.
qsizetype commonPrefixLength(QStringView one, QStringView other) {
    constexpr qsizetype block = 4096;
    const qsizetype shorter = std::min(one.size(), other.size());
    qsizetype common = 0;
    while (common + block <= shorter && one.mid(common, block) == other.mid(common, block)) {
        common += block;
    }
    while (common < shorter && one.at(common) == other.at(common)) {
        ++common;
    }
    return common;
}

} // namespace

LongLineTextEdit::LongLineTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, &LongLineTextEdit::documentChanged);
}

qsizetype LongLineTextEdit::softBreaksBefore(qsizetype offset) const {
    // The soft break k stands before the text offset (its position less the k breaks before it).
    qsizetype low = 0;
    qsizetype high = static_cast<qsizetype>(m_softBreaks.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_softBreaks[middle] - middle <= offset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

qsizetype LongLineTextEdit::showText(QStringView given) {
    // The document keeps one line end where the text has CR LF or a lone CR; the soft breaks'
    // positions are counted on the text as the document holds it.
    if (given.contains(QLatin1Char('\r'))) {
        QString text = given.toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        showText(text);
        return 0; // its offsets are not the given text's
    }
    const QStringView text = given;
    if (text == m_shown) {
        return text.size();
    }
    // An edit not taken shares the text shown: appending to it would copy it whole.
    m_edit.reset();
    if (text.isEmpty()) {
        // A fresh document: an emptied one would keep the old text's storage.
        m_applying = true;
        clear();
        m_applying = false;
        m_softBreaks.clear();
        m_shown = QString();
        return 0;
    }
    const qsizetype common = commonPrefixLength(text, m_shown);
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
        start = std::max(start, m_softBreaks[breaks - 1] - (breaks - 1));
    }
    const qsizetype kept = softBreaksBefore(start);
    m_softBreaks.resize(kept);

    const int documentStart = static_cast<int>(start + kept);
    for (qsizetype at = start; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !isParagraphEnd(text.at(end))) {
            ++end;
        }
        for (qsizetype piece = at; end - piece > paragraphLength;) {
            const qsizetype cut = softBreakAt(text, piece);
            // Its document position: the text before it and the soft breaks before it.
            m_softBreaks.push_back(static_cast<int>(cut + static_cast<qsizetype>(m_softBreaks.size())));
            piece = cut;
        }
        at = end + 1;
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
    std::size_t firstAppended = kept;
    if (grows) {
        for (; firstAppended < m_softBreaks.size(); ++firstAppended) {
            const qsizetype offset = m_softBreaks[firstAppended] - static_cast<qsizetype>(firstAppended);
            if (offset >= common) {
                break;
            }
            cursor.setPosition(m_softBreaks[firstAppended]);
            cursor.insertText(QStringLiteral("\n"));
        }
    }
    const qsizetype from = grows ? common : start;
    // The text from there, with a line feed at every soft break.
    QString inserted;
    inserted.reserve(text.size() - from + static_cast<qsizetype>(m_softBreaks.size() - firstAppended));
    qsizetype at = from;
    for (std::size_t k = firstAppended; k < m_softBreaks.size(); ++k) {
        const qsizetype offset = m_softBreaks[k] - static_cast<qsizetype>(k);
        inserted.append(text.mid(at, offset - at));
        inserted.append(QLatin1Char('\n'));
        at = offset;
    }
    inserted.append(text.mid(at));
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
    // The user's edit: soft breaks inside the removed stretch are gone, those after it move.
    const auto first = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), position);
    const auto last = std::lower_bound(first, m_softBreaks.end(), position + removed);
    const qsizetype at = position - (first - m_softBreaks.begin());
    const qsizetype removedUnits = removed - (last - first);
    const auto next = m_softBreaks.erase(first, last);
    for (auto it = next; it != m_softBreaks.end(); ++it) {
        *it += added - removed;
    }
    // Only the edited stretch is read: the text may run to megabytes, an edit is a key.
    // An edit never makes a soft break, so the added stretch holds none.
    const int length = document()->characterCount() - 1;
    const qsizetype expected = length - static_cast<qsizetype>(m_softBreaks.size());
    ++m_editsUntaken;
    if (at + removedUnits > m_shown.size() || m_shown.size() - removedUnits + added != expected ||
        position + added > length) {
        // The document reported a wider stretch than it changed (it may, on a first edit).
        m_shown = textBetween(0, length);
        m_edit.reset();
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    QString inserted = cursor.selectedText();
    inserted.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    m_edit = Edit{at, removedUnits, added, m_shown};
    m_shown.replace(at, removedUnits, inserted);
}

std::optional<LongLineTextEdit::Edit> LongLineTextEdit::takeEdit() {
    const std::optional<Edit> edit = m_editsUntaken == 1 ? m_edit : std::nullopt;
    m_edit.reset();
    m_editsUntaken = 0;
    return edit;
}

QString LongLineTextEdit::text() const {
    return m_shown;
}

QString LongLineTextEdit::textBetween(int from, int to) const {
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
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace corvalo
