/*
 * Spreads work over threads: for_each_range cuts [0, count) into consecutive ranges on at most
 * four threads, and run_parts gives each part its own thread. Both run one share on the calling
 * thread and run a share inline when no thread can be made. They join every helper before
 * rethrowing any captured exception.
 */
#include "util/parallel.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kerno {

void for_each_range(size_t count, size_t min_range, const std::function<void(size_t, size_t)>& work) {
  constexpr size_t kMaxThreads = 4;
  size_t hardware = std::max<size_t>(1, std::thread::hardware_concurrency());
  // Example: count 1000, min_range 300 and eight cores give min(4, 8, 3) = 3 threads.
  size_t threads = std::min({kMaxThreads, hardware, count / std::max<size_t>(1, min_range)});
  if (threads <= 1) {
    if (count > 0) work(0, count);
    return;
  }
  // The range size is rounded up so the ranges cover count: 1000 over 3 gives 334, making [0,334),
  // [334,668) and [668,1000).
  size_t range = (count + threads - 1) / threads;
  std::exception_ptr first_error;
  std::mutex error_lock;
  auto run = [&](size_t begin, size_t end) {
    try {
      work(begin, end);
    } catch (...) {
      std::lock_guard guard(error_lock);
      if (!first_error) first_error = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    size_t begin = t * range;
    size_t end = std::min(count, begin + range);
    // Rounding up can push late ranges past count. With count 5 on four threads the range is 2,
    // and the fourth range would begin at 6.
    if (begin >= end) break;
    try {
      helpers.emplace_back(run, begin, end);
    } catch (const std::system_error&) {
      run(begin, end);  // no thread to be had: do this range here
    }
  }
  run(0, std::min(count, range));
  for (auto& helper : helpers) helper.join();
  if (first_error) std::rethrow_exception(first_error);
}

void run_parts(size_t parts, const std::function<void(size_t)>& work) {
  // Each part writes only its own slot, so no lock is needed; scanning in index order rethrows the
  // lowest failing part.
  std::vector<std::exception_ptr> failures(parts);
  std::vector<std::thread> threads;
  threads.reserve(parts);
  auto guarded = [&](size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  for (size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(guarded, part);
    } catch (const std::system_error&) {
      guarded(part);  // no thread to be had: do that part here
    }
  }
  if (parts > 0) guarded(0);
  for (auto& thread : threads) thread.join();
  for (auto& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace kerno
