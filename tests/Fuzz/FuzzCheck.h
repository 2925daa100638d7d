#pragma once

#include <cstdio>
#include <cstdlib>

namespace corvalo::fuzz {

// A broken promise of a decoder: the message goes to stderr and the process aborts, so
// that the fuzzer keeps the input and the corpus test fails on it.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void require(bool kept, const char* promise) {
    if (!kept) {
        fail(promise);
    }
}

} // namespace corvalo::fuzz
