#pragma once

#include <QByteArray>

#include <optional>

namespace corvalo {

// The allocator settings that glibc reads only once, as a program starts (its tunables),
// so that the program cannot set them from main() the way it sets the others.
// The program needs one of them: no per-thread caches of freed blocks. Each thread keeps
// a few freed blocks of every small size in such a cache, wherever in the heap they lie,
// and the allocator counts them as in use. Blocks freed from a capture's or a
// recognition's heap thus pin pages that could otherwise go back to the system, and over
// an hour of use more and more of them stay resident.
// Linking another allocator in (mimalloc, jemalloc) would need no restart, but both kept
// clearly more resident at rest over a long history and after captures than this one.
class AllocatorTunables final {
public:
    static constexpr char tunablesVariable[] = "GLIBC_TUNABLES";
    static constexpr char programTunables[] = "glibc.malloc.tcache_count=0";

    // Runs the program again, at once, with its tunables in the environment, keeping its
    // process, arguments and the rest of its environment. Only the program's own file is
    // run again: started by the dynamic loader or inside a tool that runs it (valgrind),
    // the running file is the loader or the tool, and the program goes on as it is.
    // Returns when it already runs with its tunables (having restored the user's own
    // environment, so that the programs it starts see the environment it was given), when
    // it does not restart, or when it cannot run itself again.
    static void applyAtStart(char** argv);

    // The tunables to start with: the program's, then the user's own, which win where
    // both name a tunable (the last setting of a name counts).
    static QByteArray combined(const std::optional<QByteArray>& userTunables);

    // What the restarted program finds in `restartVariable`: the token of the process that
    // restarted (the same process, as running a file keeps it), and the user's own values
    // of GLIBC_TUNABLES and of `restartVariable` itself, each absent, empty or set. A value
    // whose token is not this process's is the user's own variable, never the program's.
    static constexpr char restartVariable[] = "CORVALO_ALLOCATOR_RESTART";
    struct Restart {
        QByteArray token;
        std::optional<QByteArray> userTunables;
        std::optional<QByteArray> userRestartValue;

        friend bool operator==(const Restart&, const Restart&) = default;
    };
    static QByteArray restartMarker(const Restart& restart);
    static std::optional<Restart> restartFromMarker(const QByteArray& marker);

    // This process's token: its identifier and the moment it started, which together name
    // one process of the system's whole uptime and survive running a new file. Absent
    // without /proc.
    static std::optional<QByteArray> processToken();
    // The file the program's own code was loaded from, when that is the file the system
    // runs as this process; absent under the dynamic loader or a tool that runs the
    // program, and without /proc.
    static std::optional<QByteArray> runningProgramFile();
};

} // namespace corvalo
