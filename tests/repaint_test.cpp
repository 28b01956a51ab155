#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "util/repaint.hpp"

namespace kerno {
namespace {

using namespace std::chrono_literals;

TEST(Repainter, OtherThreadsWakeTheLoopInterfaceThreadRequestsDoNot) {
  std::atomic<int> wakes = 0;
  Repainter repainter([&] { ++wakes; });

  repainter.request_repaint_after(20s);
  EXPECT_EQ(wakes, 0);
  ASSERT_TRUE(repainter.deadline());

  std::thread([&] { repainter.request_repaint(); }).join();
  EXPECT_EQ(wakes, 1);
  EXPECT_LE(*repainter.deadline(), Repainter::Clock::now());

  // A later request than one already pending needs no wake-up.
  std::thread([&] { repainter.request_repaint_after(5s); }).join();
  EXPECT_EQ(wakes, 1);

  repainter.detach();
  std::thread([&] { repainter.request_repaint(); }).join();
  EXPECT_EQ(wakes, 1);
}

TEST(Repainter, EachFrameAsksAgainWhileOtherThreadsRequestsLastUntilServed) {
  Repainter repainter([] {});
  const auto now = Repainter::Clock::now();

  repainter.request_repaint_after(250ms);
  repainter.begin_frame(now);
  EXPECT_FALSE(repainter.deadline());  // the frame's own request is not carried over

  std::thread([&] { repainter.request_repaint_after(10s); }).join();
  repainter.begin_frame(Repainter::Clock::now());
  ASSERT_TRUE(repainter.deadline());  // not due yet: kept
  EXPECT_GT(*repainter.deadline() - now, 9s);

  repainter.request_repaint_after(1s);
  EXPECT_LT(*repainter.deadline() - now, 2s);  // the earliest wins

  repainter.begin_frame(*repainter.deadline() + 10s);
  EXPECT_FALSE(repainter.deadline());  // served
}

}  // namespace
}  // namespace kerno
