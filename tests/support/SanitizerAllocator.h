#pragma once

namespace corvalo::testing {

// Whether AddressSanitizer's allocator stands in for the C library's in this build: the
// C library's caches, counters and freed pages then say nothing about the process, and
// valgrind cannot host the sanitizer's runtime.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitizerAllocator = true;
#else
inline constexpr bool sanitizerAllocator = false;
#endif
#else
inline constexpr bool sanitizerAllocator = false;
#endif

} // namespace corvalo::testing
