#pragma once

#include <cstddef>

namespace corvalo::LargeBuffers {

// Asks the system to back a new buffer of many megabytes with memory now, in one call,
// before it is filled: filling it then takes no page fault per page. Costs nothing when
// the system cannot do it.
void mapAtOnce(void* data, std::size_t bytes);

} // namespace corvalo::LargeBuffers
