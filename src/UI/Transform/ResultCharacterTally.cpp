#include "UI/Transform/ResultCharacterTally.h"

#include <QList>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace corvalo {

namespace {

// Units of unchanged text read on each side of an edit: enough for the characters that
// touch it to be seen whole.
constexpr qsizetype editContext = 32;
// Units between the boundaries kept for counting again from a change before the end.
constexpr qsizetype markSpacing = 4096;

// Calls `boundary` with each character boundary after the text's start, its end among
// them. By the Unicode rules, from which counting can go on at any boundary: Qt's
// boundary finder carries what it saw before a boundary past it (regional indicators
// after an emoji).
template <typename Boundary> void forEachCharacterBoundary(QStringView text, Boundary boundary) {
    if (text.isEmpty()) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Made once a thread: making one reads the rules.
    thread_local const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* units =
        utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (characters) {
        characters->setText(units, status);
    }
    qsizetype last = 0;
    if (U_SUCCESS(status)) {
        for (int32_t at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) {
            last = at;
            boundary(last);
        }
    }
    utext_close(units);
    if (last != text.size()) {
        boundary(text.size());
    }
}

// The character boundaries of a text read on its own, its two ends among them.
QList<qsizetype> characterBoundaries(QStringView text) {
    QList<qsizetype> boundaries{0};
    forEachCharacterBoundary(text, [&boundaries](qsizetype at) { boundaries.append(at); });
    return boundaries;
}

qsizetype charactersBetween(const QList<qsizetype>& boundaries, qsizetype from, qsizetype to) {
    const auto first = std::upper_bound(boundaries.cbegin(), boundaries.cend(), from);
    const auto last = std::upper_bound(first, boundaries.cend(), to);
    return last - first;
}

// The characters an edit adds (or, negative, takes away): `removedText` at `at` replaced by
// the `added` units there in the text; none when no boundary around the edit is one of the
// text before and after.
std::optional<qsizetype> editDifference(QStringView text, qsizetype at, QStringView removedText,
                                        qsizetype added) {
    if (at < 0 || added < 0 || at + added > text.size()) {
        return std::nullopt;
    }
    const qsizetype removed = removedText.size();
    // Both texts are read from a little before the edit to a little after it; what lies
    // outside is the same in both.
    const qsizetype from = std::max<qsizetype>(0, at - editContext);
    const qsizetype tail = std::min<qsizetype>(editContext, text.size() - at - added);
    QString beforeStretch;
    beforeStretch.reserve(at - from + removed + tail);
    beforeStretch.append(text.mid(from, at - from)).append(removedText).append(text.mid(at + added, tail));
    const QStringView before = beforeStretch;
    const bool textEnd = at + added + tail == text.size();
    const qsizetype beforeLength = before.size();
    const qsizetype afterLength = at + added + tail - from;
    const QList<qsizetype> beforeBounds = characterBoundaries(before);
    const QList<qsizetype> afterBounds = characterBoundaries(text.mid(from, afterLength));
    const auto isAfterBoundary = [&afterBounds](qsizetype at) {
        return std::binary_search(afterBounds.cbegin(), afterBounds.cend(), at);
    };
    // A boundary of both before the edit, and one after it: the start and the end of the
    // stretch read count only where they are also those of the text.
    std::optional<qsizetype> start;
    for (auto it = beforeBounds.crbegin(); it != beforeBounds.crend(); ++it) {
        if (*it <= at - from && (*it > 0 || from == 0) && isAfterBoundary(*it)) {
            start = *it;
            break;
        }
    }
    std::optional<qsizetype> endFromTail;
    for (const qsizetype boundary : beforeBounds) {
        const qsizetype fromTail = beforeLength - boundary;
        if (fromTail <= tail && (fromTail > 0 || textEnd) && isAfterBoundary(afterLength - fromTail)) {
            endFromTail = fromTail;
            break;
        }
    }
    if (!start || !endFromTail) {
        return std::nullopt;
    }
    return charactersBetween(afterBounds, *start, afterLength - *endFromTail) -
           charactersBetween(beforeBounds, *start, beforeLength - *endFromTail);
}

} // namespace

void ResultCharacterTally::mark(Mark boundary) {
    const std::size_t marks = m_marks.size();
    if (marks > 1 && m_marks[marks - 1].at - m_marks[marks - 2].at < markSpacing) {
        m_marks.back() = boundary;
    } else {
        m_marks.push_back(boundary);
    }
}

void ResultCharacterTally::forgetFrom(QStringView text, qsizetype changedAt) {
    // A boundary before the first half of a surrogate pair depends on the second half too.
    if (changedAt > 0 && changedAt <= text.size() && text.at(changedAt - 1).isHighSurrogate()) {
        --changedAt;
    }
    while (m_marks.size() > 1 && m_marks.back().at >= changedAt) {
        m_marks.pop_back();
    }
}

qsizetype ResultCharacterTally::charactersIn(QStringView text) {
    qsizetype characters = 0;
    forEachCharacterBoundary(text, [&characters](qsizetype) { ++characters; });
    return characters;
}

qsizetype ResultCharacterTally::count(QStringView text, qsizetype unchanged) {
    forgetFrom(text, std::clamp<qsizetype>(unchanged, 0, text.size()));
    const Mark start = m_marks.back();
    Mark last = start;
    // Every boundary but the text's end is marked: the last character may still grow.
    forEachCharacterBoundary(text.mid(start.at), [&](qsizetype boundary) {
        if (start.at + boundary < text.size()) {
            last = Mark{start.at + boundary, last.characters + 1};
            mark(last);
        }
    });
    m_total = last.characters + (last.at < text.size() ? 1 : 0);
    return m_total;
}

qsizetype ResultCharacterTally::countAfterEdit(QStringView text, qsizetype at, QStringView removedText,
                                               qsizetype added) {
    const std::optional<qsizetype> difference = editDifference(text, at, removedText, added);
    if (!difference) {
        return count(text, -1);
    }
    forgetFrom(text, at);
    m_total += *difference;
    return m_total;
}

} // namespace corvalo
