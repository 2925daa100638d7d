#include "UI/Transform/ResultCharacterTally.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace corvalo {

namespace {

// Units of unchanged text read on each side of an edit: enough for the characters that
// touch it to be seen whole.
constexpr qsizetype editContext = 32;

// The character boundaries of a stretch read on its own, its two ends among them.
QList<qsizetype> characterBoundaries(QStringView stretch) {
    QList<qsizetype> boundaries{0};
    const QString text = stretch.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        boundaries.append(at);
    }
    if (boundaries.constLast() != text.size()) {
        boundaries.append(text.size());
    }
    return boundaries;
}

qsizetype charactersBetween(const QList<qsizetype>& boundaries, qsizetype from, qsizetype to) {
    const auto first = std::upper_bound(boundaries.cbegin(), boundaries.cend(), from);
    const auto last = std::upper_bound(first, boundaries.cend(), to);
    return last - first;
}

} // namespace

qsizetype ResultCharacterTally::count(const QString& text, qsizetype unchanged) {
    // The last character counted may grow (a combining mark, a joiner), so counting goes
    // on from the start of the last character.
    if (unchanged < m_countedUpTo || m_countedUpTo > text.size()) {
        m_countedUpTo = 0;
        m_characters = 0;
    }
    const QString rest = text.mid(m_countedUpTo);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest);
    qsizetype previous = 0;
    qsizetype counted = 0;
    for (qsizetype boundary = finder.toNextBoundary(); boundary > 0; boundary = finder.toNextBoundary()) {
        if (boundary < rest.size()) {
            previous = boundary;
            ++counted;
        } else {
            break;
        }
    }
    const qsizetype total = m_characters + counted + (rest.size() > previous ? 1 : 0);
    m_characters += counted;
    m_countedUpTo += previous;
    m_text = text;
    m_total = total;
    return total;
}

qsizetype ResultCharacterTally::countAfterEdit(const QString& text, qsizetype at, qsizetype removed,
                                               qsizetype added) {
    const std::optional<qsizetype> difference = editDifference(text, at, removed, added);
    if (!difference) {
        return count(text, -1);
    }
    if (at < m_countedUpTo + editContext) {
        // The streamed count's place may lie in the edited stretch: it starts again.
        m_countedUpTo = 0;
        m_characters = 0;
    }
    m_text = text;
    m_total += *difference;
    return m_total;
}

std::optional<qsizetype> ResultCharacterTally::editDifference(const QString& text, qsizetype at,
                                                              qsizetype removed, qsizetype added) const {
    const QString& before = m_text;
    if (at < 0 || removed < 0 || added < 0 || at + removed > before.size() ||
        before.size() - removed + added != text.size()) {
        return std::nullopt;
    }
    // Both texts are read from a little before the edit to a little after it; what lies
    // outside is the same in both.
    const qsizetype from = std::max<qsizetype>(0, at - editContext);
    const qsizetype tail = std::min<qsizetype>(editContext, before.size() - at - removed);
    const qsizetype beforeLength = at + removed + tail - from;
    const qsizetype afterLength = at + added + tail - from;
    const QList<qsizetype> beforeBounds = characterBoundaries(QStringView(before).mid(from, beforeLength));
    const QList<qsizetype> afterBounds = characterBoundaries(QStringView(text).mid(from, afterLength));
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
        const bool textEnd = from + beforeLength == before.size();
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

} // namespace corvalo
