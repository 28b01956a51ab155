#pragma once
// Hints to the operating system about how memory will be used.

#include <cstddef>

namespace kerno::platform {

// Asks for large pages behind a big block that is about to be filled, which
// saves thousands of page faults when a large catalogue is built. Only a
// hint: nothing changes when the system cannot follow it.
void advise_large_pages(void* data, size_t bytes);

}  // namespace kerno::platform
