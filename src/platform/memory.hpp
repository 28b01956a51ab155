#pragma once
// Hints to the operating system about how memory will be used.

#include <cstddef>

namespace kerno::platform {

// Asks for large pages behind a big block that is about to be filled, which
// saves thousands of page faults when a large catalogue is built. Only a
// hint: nothing changes when the system cannot follow it.
void advise_large_pages(void* data, size_t bytes);

// Restarts the program once, early in main and before any thread exists, with
// the C library told to back its heap with large pages. Opening a large
// catalogue touches a few hundred megabytes of fresh memory, and on some
// systems (virtual machines above all) small-page faults then cost more than
// the work itself. Returns only when no restart happens (already done, or not
// possible here); the program then simply goes on with small pages.
void restart_with_large_page_heap(char** argv);

}  // namespace kerno::platform
