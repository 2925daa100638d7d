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
class AllocatorTunables final {
public:
    static constexpr char tunablesVariable[] = "GLIBC_TUNABLES";
    static constexpr char programTunables[] = "glibc.malloc.tcache_count=0";

    // Runs the program again, at once, with its tunables in the environment, keeping its
    // process, arguments and the rest of its environment. Returns when it already runs
    // with them (having restored the user's own tunables, so that the programs it starts
    // see the environment it was given) or when it cannot run itself again.
    static void applyAtStart(char** argv);

    // The tunables to start with: the program's, then the user's own, which win where
    // both name a tunable (the last setting of a name counts).
    static QByteArray combined(const std::optional<QByteArray>& userTunables);

    // The environment variable that tells the restarted program it runs with its tunables,
    // holding the user's own: "=" and their value, or empty when there were none.
    static constexpr char userTunablesVariable[] = "CORVALO_USER_GLIBC_TUNABLES";
    static QByteArray userTunablesMarker(const std::optional<QByteArray>& userTunables);
    static std::optional<QByteArray> userTunablesFromMarker(const QByteArray& marker);
};

} // namespace corvalo
