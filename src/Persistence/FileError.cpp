#include "Persistence/FileError.h"

#include <cstring>

namespace corvalo {

FileError FileError::fromErrno(int code, const QString& what) {
    FileError error;
    error.posixCode = code;
    switch (code) {
    case ENOENT:
        error.kind = Kind::NoSuchFile;
        break;
    case ENOSPC:
    case EDQUOT:
        error.kind = Kind::WriteOutOfSpace;
        break;
    default:
        error.kind = Kind::Posix;
        break;
    }
    error.message = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    return error;
}

} // namespace corvalo
