// Starts as the program does and tells what it then runs with: the tunables its
// environment holds, whether the restart marker is left, and whether a small block it
// frees lands in a per-thread cache (counted as in use) or in the heap's free space.
#include "Platform/AllocatorTunables.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

void* volatile kept = nullptr;

const char* valueOr(const char* name, const char* absent) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : absent;
}

} // namespace

int main(int, char** argv) {
    corvalo::AllocatorTunables::applyAtStart(argv);
    kept = std::malloc(40);
    const std::size_t freeSmallBefore = mallinfo2().fsmblks;
    std::free(kept);
    const bool cached = mallinfo2().fsmblks == freeSmallBefore;
    std::printf("tunables=%s\nmarker=%s\ncache=%s\n", valueOr("GLIBC_TUNABLES", "(none)"),
                valueOr(corvalo::AllocatorTunables::userTunablesVariable, "(none)"), cached ? "on" : "off");
    return 0;
}
