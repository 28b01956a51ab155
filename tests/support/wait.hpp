#pragma once
// Waiting in tests: for a condition, with a deadline, never for a fixed time.

#include <chrono>
#include <thread>

namespace kerno::testing {

// Polls `predicate` until it holds (true) or `limit` has passed (false).
template <class Predicate>
bool wait_until(Predicate predicate, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace kerno::testing
