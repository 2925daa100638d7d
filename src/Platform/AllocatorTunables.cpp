#include "Platform/AllocatorTunables.h"

#include <QFile>
#include <QList>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

std::optional<QByteArray> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<QByteArray>(QByteArray(value)) : std::nullopt;
}

void setEnvironmentValue(const char* name, const std::optional<QByteArray>& value) {
    if (value) {
        ::setenv(name, value->constData(), 1);
    } else {
        ::unsetenv(name);
    }
}

// Absent, or "=" and the value in hexadecimal, so that no value can contain a separator.
QByteArray encoded(const std::optional<QByteArray>& value) {
    return value ? '=' + value->toHex() : QByteArray("-");
}

std::optional<std::optional<QByteArray>> decoded(const QByteArray& field) {
    if (field == "-") {
        return std::optional<QByteArray>();
    }
    if (!field.startsWith('=')) {
        return std::nullopt;
    }
    const QByteArray hex = field.mid(1);
    const QByteArray value = QByteArray::fromHex(hex);
    if (value.toHex() != hex) {
        return std::nullopt;
    }
    return std::optional<QByteArray>(value);
}

std::optional<QByteArray> readProcFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool sameFile(const char* lhs, const char* rhs) {
    struct stat left {};
    struct stat right {};
    return ::stat(lhs, &left) == 0 && ::stat(rhs, &right) == 0 && left.st_dev == right.st_dev &&
           left.st_ino == right.st_ino;
}

// Some code of the program itself, to find the file it was loaded from.
void programCode() {}

} // namespace

void AllocatorTunables::applyAtStart(char** argv) {
    const std::optional<QByteArray> token = processToken();
    const std::optional<QByteArray> marker = environmentValue(restartVariable);
    if (marker && token) {
        if (const std::optional<Restart> restart = restartFromMarker(*marker);
            restart && restart->token == *token) {
            setEnvironmentValue(tunablesVariable, restart->userTunables);
            setEnvironmentValue(restartVariable, restart->userRestartValue);
            return;
        }
    }
    const std::optional<QByteArray> executable = runningProgramFile();
    if (!token || !executable) {
        return;
    }
    const std::optional<QByteArray> userTunables = environmentValue(tunablesVariable);
    ::setenv(tunablesVariable, combined(userTunables).constData(), 1);
    ::setenv(restartVariable, restartMarker(Restart{*token, userTunables, marker}).constData(), 1);
    ::execv(executable->constData(), argv);
    // Still here: the program runs on with the allocator's defaults.
    setEnvironmentValue(tunablesVariable, userTunables);
    setEnvironmentValue(restartVariable, marker);
}

QByteArray AllocatorTunables::combined(const std::optional<QByteArray>& userTunables) {
    QByteArray tunables(programTunables);
    if (userTunables && !userTunables->isEmpty()) {
        tunables += ':' + *userTunables;
    }
    return tunables;
}

QByteArray AllocatorTunables::restartMarker(const Restart& restart) {
    return restart.token + ' ' + encoded(restart.userTunables) + ' ' + encoded(restart.userRestartValue);
}

std::optional<AllocatorTunables::Restart> AllocatorTunables::restartFromMarker(const QByteArray& marker) {
    const QList<QByteArray> fields = marker.split(' ');
    if (fields.size() != 3 || fields.at(0).isEmpty()) {
        return std::nullopt;
    }
    const auto userTunables = decoded(fields.at(1));
    const auto userRestartValue = decoded(fields.at(2));
    if (!userTunables || !userRestartValue) {
        return std::nullopt;
    }
    return Restart{fields.at(0), *userTunables, *userRestartValue};
}

std::optional<QByteArray> AllocatorTunables::processToken() {
    const std::optional<QByteArray> stat = readProcFile("/proc/self/stat");
    if (!stat) {
        return std::nullopt;
    }
    // "pid (name) state ppid ...": the name may hold anything, so the fields are counted
    // from its closing parenthesis; the start time is the 22nd field.
    const qsizetype nameEnd = stat->lastIndexOf(')');
    if (nameEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = stat->mid(nameEnd + 2).simplified().split(' ');
    constexpr qsizetype startTimeField = 22 - 3;
    if (fields.size() <= startTimeField) {
        return std::nullopt;
    }
    return QByteArray::number(::getpid()) + '.' + fields.at(startTimeField);
}

std::optional<QByteArray> AllocatorTunables::runningProgramFile() {
    const std::optional<QByteArray> maps = readProcFile("/proc/self/maps");
    if (!maps) {
        return std::nullopt;
    }
    const auto code = reinterpret_cast<quintptr>(&programCode);
    // "start-end perms offset device inode path", one mapping a line.
    for (const QByteArray& line : maps->split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash <= 0 || space <= dash) {
            continue;
        }
        bool startRead = false;
        bool endRead = false;
        const quintptr start = line.left(dash).toULongLong(&startRead, 16);
        const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&endRead, 16);
        if (!startRead || !endRead || code < start || code >= end) {
            continue;
        }
        const qsizetype pathStart = line.indexOf('/');
        if (pathStart < 0) {
            return std::nullopt;
        }
        const QByteArray path = line.mid(pathStart);
        // The system's own name of the running file, which a tool that runs the program
        // does not change: the dynamic loader's file, or the tool's.
        if (!sameFile(path.constData(), "/proc/self/exe")) {
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

} // namespace corvalo
