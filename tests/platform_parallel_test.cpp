#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <set>
#include <vector>

#include "platform/parallel.hpp"
#include "support/child_memory.hpp"

namespace kerno {
namespace {

TEST(PlatformParallel, EveryPartRunsOnceAndTheLowestFailureIsRethrown) {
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

TEST(PlatformParallel, RangesCoverTheCountOnce) {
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
TEST(PlatformParallel, NestedCallsFromSeveralThreadsFinish) {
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
TEST(PlatformParallel, HelpersAreKeptFromOneCallToTheNext) {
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

// Confined to fewer processors (taskset, a container's share), eight parts run on no more threads than those: the
// caller holds its part until the others are done, so every helper the pool would start takes one.
TEST(PlatformParallel, ThreadsStayWithinTheProcessorsAllowed) {
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &own)) processors.push_back(cpu);
  }
  for (size_t allowed : {size_t{1}, size_t{2}}) {
    if (processors.size() <= allowed) continue;
    // In a child: the pool is made once for the process, at its first use, which must come after the confinement.
    const testing::ChildRun run = testing::run_in_child([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (size_t i = 0; i < allowed; ++i) CPU_SET(processors[i], &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) return std::string("not confined");
      std::mutex lock;
      std::condition_variable changed;
      std::set<std::thread::id> threads;
      size_t others_done = 0;
      constexpr size_t kParts = 8;
      run_parts(kParts, [&](size_t part) {
        std::unique_lock hold(lock);
        threads.insert(std::this_thread::get_id());
        if (part == 0) {
          if (most_workers() > 0) {
            changed.wait_for(hold, std::chrono::seconds(10), [&] { return others_done == kParts - 1; });
          }
          return;
        }
        ++others_done;
        changed.notify_all();
      });
      return std::to_string(most_workers()) + " helpers, " + std::to_string(threads.size()) + " threads";
    });
    EXPECT_EQ(run.outcome, std::to_string(allowed - 1) + " helpers, " + std::to_string(allowed) + " threads")
        << allowed << " allowed";
  }
}

}  // namespace
}  // namespace kerno
