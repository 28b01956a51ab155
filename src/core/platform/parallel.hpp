#pragma once

#include <cstddef>
#include <functional>

namespace kerno {

// Parallel work runs on helper threads kept from one call to the next, which end after a few idle seconds:
// starting a thread takes the dynamic loader's lock, which a library being loaded on another thread (the window
// system's, the GL driver's) can hold for tens of milliseconds. The caller's thread takes part as well, so nested or
// concurrent calls always progress, and where no helper can be had the caller does all the work.

// Consecutive ranges covering [0, count) on up to four threads, the caller's included; small loops stay on the
// caller's. Once every range has finished, the exception of the lowest range that threw is rethrown.
void for_each_range(size_t count, size_t min_range, const std::function<void(size_t, size_t)>& work);

// `work(part)` for parts 0..parts-1, the first on the caller's thread and the others on helpers: the caller and its
// helpers are no more threads than the processors the process may run on. Once all have ended, the exception of the
// lowest part that threw is rethrown.
void run_parts(size_t parts, const std::function<void(size_t)>& work);

// Starts helpers now, up to `count` (and the most there may be), so that work started beside the window system's
// own start needs no new thread.
void start_workers(size_t count);

// The most helpers there may be: one fewer than the processors the process may use.
size_t most_workers();

}  // namespace kerno
