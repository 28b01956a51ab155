/*
 * Checks that a live TerminationWatch turns SIGTERM and SIGINT into a set flag and a call to its
 * wake function instead of ending the process. When the watch is destroyed, the previous handler
 * must be back, and a signal already ignored must stay ignored.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "platform/termination.hpp"

namespace kerno {
namespace {

TEST(TerminationWatch, ASignalSetsTheFlagWakesTheLoopAndTheOldHandlerReturns) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    // The default handler is set first, so the check after the scope knows which handler must be
    // restored.
    std::signal(signal_number, SIG_DFL);
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    {
      platform::TerminationWatch watch([&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
      });
      EXPECT_FALSE(watch.requested());
      // Without the watch this would end the test program.
      ASSERT_EQ(std::raise(signal_number), 0);
      EXPECT_TRUE(watch.requested());
      std::unique_lock lock(mutex);
      // The wake function is awaited under the mutex with a deadline rather than checked once.
      EXPECT_TRUE(woken.wait_for(lock, std::chrono::seconds(20), [&] { return wakes > 0; }));
    }
    struct sigaction now {};
    sigaction(signal_number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

TEST(TerminationWatch, ASignalIgnoredFromTheStartStaysIgnored) {
  // Ignored before the watch exists, SIGINT must neither set the flag nor be taken over.
  std::signal(SIGINT, SIG_IGN);
  {
    platform::TerminationWatch watch([] {});
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_FALSE(watch.requested());
  }
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace kerno
