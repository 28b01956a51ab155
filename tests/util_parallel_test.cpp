#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "util/parallel.hpp"

namespace kerno {
namespace {

TEST(UtilParallel, EveryPartRunsOnceAndTheLowestFailureIsRethrown) {
  for (size_t parts : {0, 1, 2, 7, 100}) {
    std::vector<std::atomic<int>> runs(parts);
    run_parts(parts, [&](size_t part) { ++runs[part]; });
    for (size_t part = 0; part < parts; ++part) EXPECT_EQ(runs[part], 1) << part << " of " << parts;
  }

  std::vector<std::atomic<int>> runs(8);
  try {
    run_parts(8, [&](size_t part) {
      ++runs[part];
      if (part == 3 || part == 5) throw std::runtime_error(std::to_string(part));
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "3");
  }
  for (size_t part = 0; part < runs.size(); ++part) EXPECT_EQ(runs[part], 1) << part;
}

TEST(UtilParallel, RangesCoverTheCountOnce) {
  struct Case {
    size_t count;
    size_t min_range;
  };
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{5, 10}, Case{10, 1}, Case{1001, 100}, Case{100000, 8192}}) {
    std::vector<std::atomic<int>> seen(c.count);
    for_each_range(c.count, c.min_range, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) ++seen[i];
    });
    for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(seen[i], 1) << i << " of " << c.count;
  }
  EXPECT_THROW(for_each_range(100, 1,
                              [](size_t, size_t end) {
                                if (end == 100) throw std::runtime_error("the last range failed");
                              }),
               std::runtime_error);
}

// Parts that start parallel work of their own, from several threads at once, all finish: a caller never waits for
// a helper that waits for it.
TEST(UtilParallel, NestedCallsFromSeveralThreadsFinish) {
  std::atomic<int> inner{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&inner] { run_parts(6, [&inner](size_t) { run_parts(5, [&inner](size_t) { ++inner; }); }); });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(inner, 4 * 6 * 5);
}

// A helper serves one call after another instead of a new thread for each: started beside a library being loaded,
// a new thread waits for the loader.
TEST(UtilParallel, HelpersAreKeptFromOneCallToTheNext) {
  if (most_workers() == 0) GTEST_SKIP() << "one processor: no helpers";
  thread_local int parts_run_here = 0;
  int on_a_used_helper = 0;
  bool timed_out = false;
  // More calls than there may be helpers: some helper must serve two.
  const size_t calls = 2 * most_workers() + 2;
  for (size_t call = 0; call < calls; ++call) {
    std::mutex lock;
    std::condition_variable changed;
    bool second_done = false;
    run_parts(2, [&](size_t part) {
      std::unique_lock hold(lock);
      if (part == 0) {
        // The caller's part waits, so the second part can only run on a helper.
        timed_out |= !changed.wait_for(hold, std::chrono::seconds(10), [&] { return second_done; });
        return;
      }
      if (parts_run_here++ > 0) ++on_a_used_helper;
      second_done = true;
      changed.notify_all();
    });
  }
  EXPECT_FALSE(timed_out);
  EXPECT_GT(on_a_used_helper, 0);
}

}  // namespace
}  // namespace kerno
