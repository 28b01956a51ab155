#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "util/process_end.hpp"

namespace kerno {
namespace {

// A job still running when the window closes keeps using the program's
// globals; ending the process must neither wait for it nor pull those globals
// from under it.
void end_with_a_job_in_flight() {
  static std::mutex mutex;
  static std::map<int, std::string> shared;
  std::atomic<bool> running = false;
  std::thread([&running] {
    for (int i = 0;; ++i) {
      std::lock_guard lock(mutex);
      shared[i % 64] = std::string(200, static_cast<char>('a' + i % 26));
      running = true;
    }
  }).detach();
  while (!running) std::this_thread::yield();
  end_process(0);
}

TEST(EndProcess, EndsAtOnceWithAJobStillRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(end_with_a_job_in_flight(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kerno
