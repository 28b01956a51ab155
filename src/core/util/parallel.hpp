#pragma once

#include <cstddef>
#include <functional>

namespace kerno {

// Consecutive ranges covering [0, count) on up to four threads, the caller's included; small loops stay on the
// caller's. The first exception a range throws is rethrown here after every range has finished.
void for_each_range(size_t count, size_t min_range, const std::function<void(size_t, size_t)>& work);

}  // namespace kerno
