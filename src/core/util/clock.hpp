/*
 * Gives the system clock's time since the Unix epoch, truncated to whole seconds or to whole
 * milliseconds.
 */
#pragma once
#include <chrono>
#include <cstdint>

namespace kerno {

inline int64_t unix_now() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

inline int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kerno
