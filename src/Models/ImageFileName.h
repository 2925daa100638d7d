#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// Image file names come back from JSON files a user can edit by hand, and the stores
// later read and delete the files they name. Only the names the program itself writes
// are trusted: 64 lower-case hex digits (a content hash) or a UUID, then ".png". A name
// that passes can never hold a path separator or "..", so it stays inside its folder.
class ImageFileName {
public:
    ImageFileName() = delete;

    static bool isSafe(const QString& fileName);

    // The name when it is safe, otherwise absent: what a decoder keeps.
    static std::optional<QString> sanitized(const std::optional<QString>& fileName);

    // Every safe name that the text holds, alone or within a longer text (a path, say).
    static QStringList namesIn(const QString& text);
};

} // namespace corvalo
