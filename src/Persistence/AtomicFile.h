#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QByteArray>
#include <QString>

namespace corvalo {

// Replaces a file of the data folder whole: readers see the old or the new content,
// never a part, and the content is private to the user (0600) from its first byte.
class AtomicFile {
public:
    AtomicFile() = delete;

    // A failure to set the permissions afterwards is ignored.
    static Expected<void, FileError> write(const QString& path, const QByteArray& bytes);
};

} // namespace corvalo
