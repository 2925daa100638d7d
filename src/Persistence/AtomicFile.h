#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace corvalo {

// Takes the next piece of a content being produced; false when it cannot take more (the
// producer then stops).
using ByteSink = std::function<bool(QByteArrayView)>;

// Replaces a file of the data folder whole: readers see the old or the new content,
// never a part, and the content is private to the user (0600) from its first byte.
class AtomicFile {
public:
    AtomicFile() = delete;

    // Produces the new content piece by piece into the sink. A producer that fails
    // leaves the old file as it was and its error is the result; a sink that refused a
    // piece makes the write's own error the result.
    using Producer = std::function<Expected<void, FileError>(const ByteSink&)>;

    // A failure to set the permissions afterwards is ignored.
    static Expected<void, FileError> write(const QString& path, const QByteArray& bytes);
    static Expected<void, FileError> write(const QString& path, const Producer& produce);
};

} // namespace corvalo
