#include "Models/ImageFileName.h"

#include <QRegularExpression>

namespace corvalo {

bool ImageFileName::isSafe(const QString& fileName) {
    // Either letter case for the UUID: both are its canonical text form.
    // Anchored as a whole: "$" alone would also accept a name followed by a line feed.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(
        "(?:[0-9a-f]{64}|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})"
        "\\.png")));
    return shape.match(fileName).hasMatch();
}

std::optional<QString> ImageFileName::sanitized(const std::optional<QString>& fileName) {
    if (fileName && isSafe(*fileName)) {
        return fileName;
    }
    return std::nullopt;
}

} // namespace corvalo
