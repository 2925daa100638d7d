// Starts as the program does and tells what it then runs with: how often it started, the
// tunables its environment holds, what is left of the restart marker's variable, and
// whether a small block it frees lands in a per-thread cache (counted as in use) or in
// the heap's free space.
#include "Platform/AllocatorTunables.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace {

void* volatile kept = nullptr;

const char* valueOr(const char* name, const char* absent) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : absent;
}

} // namespace

int main(int, char** argv) {
    // Written at once: a restart replaces the process, and buffered output with it.
    constexpr char started[] = "started\n";
    if (::write(STDOUT_FILENO, started, sizeof started - 1) < 0) {
        return 1;
    }
    corvalo::AllocatorTunables::applyAtStart(argv);
    kept = std::malloc(40);
    const std::size_t freeSmallBefore = mallinfo2().fsmblks;
    std::free(kept);
    const bool cached = mallinfo2().fsmblks == freeSmallBefore;
    std::printf("tunables=%s\nmarker=%s\ncache=%s\n", valueOr("GLIBC_TUNABLES", "(none)"),
                valueOr(corvalo::AllocatorTunables::restartVariable, "(none)"), cached ? "on" : "off");
    return 0;
}
