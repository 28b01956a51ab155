#include <gtest/gtest.h>

#include "shell/frame_schedule.hpp"

namespace kerno::shell {
namespace {

using Clock = FrameSchedule::Clock;
using std::chrono::milliseconds;

// Drives the schedule as the frame loop does: a frame whenever one is due,
// and counts the frames until it asks for none.
TEST(FrameSchedule, InputGetsSettleFramesAndOneFramePerHoverDelayThenNothing) {
  const Clock::time_point start{};
  FrameSchedule schedule({milliseconds(150), milliseconds(400)});

  // Start-up lays out twice at once, then the window is idle.
  ASSERT_TRUE(schedule.next_frame());
  EXPECT_LE(*schedule.next_frame(), start);
  schedule.frame_done(start, false);
  schedule.frame_done(start + milliseconds(1), false);
  EXPECT_FALSE(schedule.next_frame());

  const Clock::time_point input = start + milliseconds(1000);
  schedule.input_arrived(input);
  std::vector<Clock::time_point> frames;
  Clock::time_point now = input;
  while (auto next = schedule.next_frame()) {
    now = std::max(now, *next) + milliseconds(1);
    frames.push_back(now);
    schedule.frame_done(now, false);
    ASSERT_LT(frames.size(), 10u) << "the schedule never goes idle";
  }
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_LT(frames[1] - input, milliseconds(10));  // two settle frames at once
  EXPECT_GE(frames[2] - input, milliseconds(150));
  EXPECT_LT(frames[2] - input, milliseconds(250));
  EXPECT_GE(frames[3] - input, milliseconds(400));
  EXPECT_LT(frames[3] - input, milliseconds(500));
}

TEST(FrameSchedule, InputKeptInTheQueueGetsAnotherFrameAtOnce) {
  const Clock::time_point start{};
  FrameSchedule schedule({});
  schedule.frame_done(start, false);
  schedule.frame_done(start, false);
  ASSERT_FALSE(schedule.next_frame());

  schedule.input_arrived(start);
  for (int i = 0; i < 5; ++i) schedule.frame_done(start + milliseconds(i), true);
  ASSERT_TRUE(schedule.next_frame());
  EXPECT_LE(*schedule.next_frame(), start + milliseconds(4));
}

}  // namespace
}  // namespace kerno::shell
