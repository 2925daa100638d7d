#pragma once

#include "Models/FailedWork.h"

#include <QString>

#include <cerrno>

namespace corvalo {

// A failure of the file layer, as the stores see it.
struct FileError {
    enum class Kind {
        NoSuchFile,      // the file or a folder on its path is missing
        WriteOutOfSpace, // the disk is full
        WriteUnknown,    // the file could not be written, for no more specific reason
        Posix,           // a system call failed with `posixCode`
        Encoding,        // the value could not be turned into JSON
        CopyChanged,     // a file a save copies unchanged records from was changed by someone else
    };

    Kind kind = Kind::WriteUnknown;
    int posixCode = 0;
    QString message;

    static FileError fromErrno(int code, const QString& what);
};

template <> struct FailedWork<FileError> {
    static FileError result() {
        return FileError{FileError::Kind::WriteUnknown, 0,
                         QStringLiteral("the file work stopped with an error")};
    }
};

} // namespace corvalo
