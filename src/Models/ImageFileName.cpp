#include "Models/ImageFileName.h"

#include <QRegularExpression>

namespace corvalo {

namespace {

// Either letter case for the UUID: both are its canonical text form.
QString shape() {
    return QStringLiteral(
        "(?:[0-9a-f]{64}|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})"
        "\\.png");
}

} // namespace

bool ImageFileName::isSafe(const QString& fileName) {
    // Anchored as a whole: "$" alone would also accept a name followed by a line feed.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(shape()));
    return whole.match(fileName).hasMatch();
}

QStringList ImageFileName::namesIn(const QString& text) {
    static const QRegularExpression anywhere(shape());
    QStringList names;
    if (!text.contains(QLatin1String(".png"))) {
        return names; // most texts: no search at all
    }
    for (const QRegularExpressionMatch& match : anywhere.globalMatch(text)) {
        names.append(match.captured());
    }
    return names;
}

std::optional<QString> ImageFileName::sanitized(const std::optional<QString>& fileName) {
    if (fileName && isSafe(*fileName)) {
        return fileName;
    }
    return std::nullopt;
}

} // namespace corvalo
