#include "Platform/LargeBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace corvalo::LargeBuffers {

void mapAtOnce(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // Smaller buffers take a few faults at most: not worth a call to the system.
    constexpr std::size_t worthBytes = std::size_t{1} << 20;
    if (bytes < worthBytes) {
        return;
    }
    // Whole pages inside the buffer only: its first and last pages may be shared with
    // other blocks of the allocator.
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (address + bytes) & ~(pageSize - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); // older kernels: EINVAL
    }
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace corvalo::LargeBuffers
