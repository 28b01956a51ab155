#pragma once

#include <cstddef>
#include <functional>

namespace kerno {

// Consecutive ranges covering [0, count) on up to four threads, the caller's included; small loops stay on the
// caller's. The first exception a range throws is rethrown here after every range has finished.
void for_each_range(size_t count, size_t min_range, const std::function<void(size_t, size_t)>& work);

// `work(part)` for parts 0..parts-1 on a thread each, the first on the caller's; once all have ended, the
// exception of the lowest part that threw is rethrown.
void run_parts(size_t parts, const std::function<void(size_t)>& work);

}  // namespace kerno
