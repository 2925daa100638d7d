#include "UI/Library/HistoryRowPreview.h"

#include "Models/RecordText.h"
#include "Models/TextRules.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <optional>

namespace corvalo {

namespace {

// White space lies in the Basic Multilingual Plane, so the first code unit decides (a
// surrogate is never white space).
bool startsWithWhitespace(QStringView character) {
    return text::isWhitespaceOrNewline(character.at(0).unicode());
}

// The [start, end) range of the preview's characters when the text's first `window` code
// units decide it; absent when they do not. A boundary found before the end of the window
// is exact, since whether characters join depends only on what precedes the boundary and
// the character right after it; the window's own end is not a boundary of the text.
std::optional<std::pair<qsizetype, qsizetype>> previewRange(QStringView head, qsizetype limit,
                                                            bool wholeText) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head.data(), head.size());
    qsizetype start = -1;
    qsizetype kept = 0;
    qsizetype clusterStart = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (next == head.size() && !wholeText) {
            return std::nullopt;
        }
        if (start < 0) {
            if (!startsWithWhitespace(head.mid(clusterStart, next - clusterStart))) {
                start = clusterStart;
            }
        }
        if (start >= 0 && ++kept == limit) {
            return std::pair{start, next};
        }
        clusterStart = next;
    }
    return std::pair{start < 0 ? head.size() : start, head.size()};
}

// `headOf(length)` gives the text's first `length` code units (all of them when it has
// fewer): only as much of a long text is ever made a QString as its preview needs.
template <typename HeadOf> QString previewOf(qsizetype textSize, HeadOf headOf, qsizetype limit) {
    if (limit < 1) {
        return {};
    }
    // Look at a growing head of the text so that a long text costs about its preview.
    std::optional<std::pair<qsizetype, qsizetype>> range;
    QString head;
    for (qsizetype window = std::min<qsizetype>(textSize, 4 * limit + 64); !range; window *= 2) {
        head = headOf(std::min(window, textSize));
        range = previewRange(head, limit, head.size() >= textSize);
    }
    QString preview = head.mid(range->first, range->second - range->first);
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    preview.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text::trimmed(preview);
}

} // namespace

QString historyRowPreview(const QString& text, qsizetype limit) {
    return previewOf(
        text.size(), [&](qsizetype length) { return text.left(length); }, limit);
}

QString historyRowPreview(const RecordText& text, qsizetype limit) {
    return previewOf(
        text.size(), [&](qsizetype length) { return text.mid(0, length); }, limit);
}

} // namespace corvalo
