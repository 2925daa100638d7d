#include "Models/ItemRules.h"

#include "Models/TextRules.h"

#include <QSet>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace corvalo {

QString ItemName::cappedTrimmed(const QString& text, qsizetype maximumUTF16Length) {
    if (text.size() <= maximumUTF16Length) {
        return text;
    }
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype scalarLength =
            (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
        if (end + scalarLength > maximumUTF16Length) {
            break;
        }
        end += scalarLength;
    }
    return text::trimmed(text.left(end));
}

std::optional<QString> ItemName::normalized(const QString& text) {
    QString oneLine = text;
    for (QChar& c : oneLine) {
        if (text::isNewline(c.unicode())) {
            c = QLatin1Char(' ');
        }
    }
    const QString result = cappedTrimmed(text::trimmed(oneLine), maximumUTF16Length);
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

namespace {

bool isTagSeparator(QStringView grapheme) {
    if (grapheme.isEmpty()) {
        return false;
    }
    if (grapheme.size() == 1) {
        const char16_t c = grapheme.at(0).unicode();
        if (c == u',' || c == u'\u3001' || c == u'\uFF0C' || c == u'\u060C') {
            return true;
        }
    }
    // CR LF is one user-perceived character and so one separator.
    return text::isNewline(grapheme.at(0).unicode());
}

// Splits at separator characters, judged per user-perceived character, so a comma
// carrying a combining mark is part of a tag rather than a separator.
QStringList splitTagPieces(const QString& input) {
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, input);
    qsizetype pieceStart = 0;
    qsizetype graphemeStart = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype graphemeEnd = finder.position();
        if (isTagSeparator(QStringView(input).mid(graphemeStart, graphemeEnd - graphemeStart))) {
            if (graphemeStart > pieceStart) {
                pieces.append(input.mid(pieceStart, graphemeStart - pieceStart));
            }
            pieceStart = graphemeEnd;
        }
        graphemeStart = graphemeEnd;
    }
    if (input.size() > pieceStart) {
        pieces.append(input.mid(pieceStart));
    }
    return pieces;
}

} // namespace

std::optional<QStringList> ItemTags::normalized(const QStringList& inputs) {
    QStringList kept;
    QSet<QString> seenKeys;
    for (const QString& input : inputs) {
        if (input.isEmpty()) {
            continue;
        }
        for (const QString& piece : splitTagPieces(input)) {
            const QString tag = ItemName::cappedTrimmed(text::trimmed(piece), maximumTagUTF16Length);
            if (tag.isEmpty()) {
                continue;
            }
            const QString key = tag.toCaseFolded();
            if (seenKeys.contains(key)) {
                continue;
            }
            seenKeys.insert(key);
            kept.append(tag);
            if (kept.size() == maximumCount) {
                return kept;
            }
        }
    }
    if (kept.isEmpty()) {
        return std::nullopt;
    }
    return kept;
}

qint64 ItemTags::byteCount(const std::optional<QStringList>& tags) {
    if (!tags) {
        return 0;
    }
    qint64 total = 0;
    for (const QString& tag : *tags) {
        total += tag.toUtf8().size();
    }
    return total;
}

std::optional<QString> ItemNote::normalized(const QString& text) {
    const QString result = ItemName::cappedTrimmed(text::trimmed(text), maximumUTF16Length);
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

} // namespace corvalo
