#include "Platform/AllocatorTunables.h"

#include <climits>
#include <cstdlib>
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

} // namespace

void AllocatorTunables::applyAtStart(char** argv) {
    if (const std::optional<QByteArray> marker = environmentValue(userTunablesVariable)) {
        setEnvironmentValue(tunablesVariable, userTunablesFromMarker(*marker));
        ::unsetenv(userTunablesVariable);
        return;
    }
    // The program's own file, as the system names it (a tool that runs the program
    // answers with the program, not with itself).
    char executable[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) {
        return;
    }
    executable[length] = '\0';
    const std::optional<QByteArray> userTunables = environmentValue(tunablesVariable);
    ::setenv(tunablesVariable, combined(userTunables).constData(), 1);
    ::setenv(userTunablesVariable, userTunablesMarker(userTunables).constData(), 1);
    ::execv(executable, argv);
    // Still here: the program runs on with the allocator's defaults.
    setEnvironmentValue(tunablesVariable, userTunables);
    ::unsetenv(userTunablesVariable);
}

QByteArray AllocatorTunables::combined(const std::optional<QByteArray>& userTunables) {
    QByteArray tunables(programTunables);
    if (userTunables && !userTunables->isEmpty()) {
        tunables += ':' + *userTunables;
    }
    return tunables;
}

QByteArray AllocatorTunables::userTunablesMarker(const std::optional<QByteArray>& userTunables) {
    return userTunables ? '=' + *userTunables : QByteArray();
}

std::optional<QByteArray> AllocatorTunables::userTunablesFromMarker(const QByteArray& marker) {
    if (!marker.startsWith('=')) {
        return std::nullopt;
    }
    return marker.mid(1);
}

} // namespace corvalo
