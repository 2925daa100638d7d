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

// Every change the program makes to the names and contents of its files, made atomic and
// durable: readers see the old or the new content, never a part, and once an operation
// has answered, a power cut or a crash of the system no longer undoes it. The file's
// bytes reach the disk before the name that makes them visible, and the folder holding
// that name is then flushed too (a rename, link or new file is a change of the folder, and
// the file's own flush does not cover it on every file system). Files of the data folder
// are private to the user (0600) from their first byte.
class AtomicFile {
public:
    AtomicFile() = delete;

    // Produces the new content piece by piece into the sink. A producer that fails
    // leaves the old file as it was and its error is the result; a sink that refused a
    // piece makes the write's own error the result.
    using Producer = std::function<Expected<void, FileError>(const ByteSink&)>;
    // The producer of content already at hand, in one piece.
    static Producer producing(QByteArray bytes);

    enum class Permissions {
        // 0600, and only a regular file of its own is replaced (never through a symbolic
        // link): the files of the data folder.
        ownerOnly,
        // What the user's umask gives a new file, or the replaced file's own: a file the
        // user asked to have written somewhere of theirs.
        usual,
    };

    // Replaces the file at `path` whole. A failure to set the permissions afterwards is
    // ignored.
    static Expected<void, FileError> write(const QString& path, const QByteArray& bytes,
                                           Permissions permissions = Permissions::ownerOnly);
    static Expected<void, FileError> write(const QString& path, const Producer& produce,
                                           Permissions permissions = Permissions::ownerOnly);

    // A new private file at `path`, which must not exist yet; its bytes are on disk when it
    // answers. A file that could not be written whole is removed. The file becomes
    // durable under its final name through `rename`.
    static Expected<void, FileError> create(const QString& path, const Producer& produce);
    // Renames `from` over `to` in one step. On failure (`posixCode` says why) nothing
    // changed.
    static Expected<void, FileError> rename(const QString& from, const QString& to);
    // Gives the file at `existing` the second name `newPath`, which must not exist yet
    // (EEXIST in `posixCode` when it does).
    static Expected<void, FileError> link(const QString& existing, const QString& newPath);
    // Moves the file at `from` to `to`, which must not exist yet (EEXIST when it does).
    static Expected<void, FileError> moveToNewName(const QString& from, const QString& to);

    // Flushes the folder holding `path`, after a change that another writer made there
    // (QSettings' own atomic replacement). Folders that cannot be flushed (some network
    // and virtual file systems) count as flushed.
    static void syncFolderOf(const QString& path);
};

} // namespace corvalo
