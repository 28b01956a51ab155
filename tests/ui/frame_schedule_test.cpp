#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/frame_schedule.hpp"

namespace kerno::shell {
namespace {

using Clock = FrameSchedule::Clock;
using std::chrono::milliseconds;

// The frame loop over a stand-in for the toolkit: a frame whenever one is due (1 ms late), the toolkit reporting
// the answers of `reveals` in turn (then nothing pending); the times of the frames until the schedule asks none.
std::vector<Clock::time_point> frames_until_idle(FrameSchedule& schedule, Clock::time_point now,
                                                 const std::vector<std::optional<milliseconds>>& reveals) {
  std::vector<Clock::time_point> frames;
  while (auto next = schedule.next_frame()) {
    now = std::max(now, *next) + milliseconds(1);
    const size_t index = frames.size();
    frames.push_back(now);
    schedule.frame_done(now, false, index < reveals.size() ? reveals[index] : std::nullopt);
    if (frames.size() > 40) break;
  }
  return frames;
}

FrameSchedule idle_schedule() {
  FrameSchedule schedule;
  // Start-up lays out twice at once, then the window is idle.
  schedule.frame_done(Clock::time_point{}, false);
  schedule.frame_done(Clock::time_point{} + milliseconds(1), false);
  return schedule;
}

TEST(FrameSchedule, StartsWithTwoFramesAtOnceThenIdles) {
  FrameSchedule schedule;
  ASSERT_TRUE(schedule.next_frame());
  EXPECT_LE(*schedule.next_frame(), Clock::time_point{});
  EXPECT_EQ(frames_until_idle(schedule, Clock::time_point{}, {}).size(), 2u);
  EXPECT_FALSE(schedule.next_frame());
}

TEST(FrameSchedule, InputWithNothingPendingGetsTwoSettleFramesAtOnceAndNoMore) {
  FrameSchedule schedule = idle_schedule();
  const Clock::time_point input = Clock::time_point{} + milliseconds(1000);
  schedule.input_arrived();
  const std::vector<Clock::time_point> frames = frames_until_idle(schedule, input, {});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_LT(frames[1] - input, milliseconds(10));
}

// A pointer that came to rest on a card: the toolkit waits for the rest (150 ms), then for the hover delay, then
// lays the tooltip out hidden for a frame; no input follows the move.
TEST(FrameSchedule, DrawsUntilAPendingTooltipHasShownWithoutFurtherInput) {
  FrameSchedule schedule = idle_schedule();
  const Clock::time_point input = Clock::time_point{} + milliseconds(1000);
  schedule.input_arrived();
  const std::vector<Clock::time_point> frames =
      frames_until_idle(schedule, input,
                        {milliseconds(150), milliseconds(148), milliseconds(0), milliseconds(0), std::nullopt});
  ASSERT_EQ(frames.size(), 5u) << "one frame for each step of the reveal, none after it";
  EXPECT_GE(frames[2] - frames[1], milliseconds(148));
  EXPECT_LT(frames[2] - input, milliseconds(200));
  EXPECT_LT(frames[4] - frames[2], milliseconds(10));
}

TEST(FrameSchedule, APopupOpenedWithoutInputGetsTheFrameThatShowsIt) {
  FrameSchedule schedule = idle_schedule();
  // A frame the program asked for (a finished job) opens a popup, laid out hidden.
  const Clock::time_point opened = Clock::time_point{} + milliseconds(5000);
  schedule.frame_done(opened, false, milliseconds(0));
  ASSERT_TRUE(schedule.next_frame());
  EXPECT_LE(*schedule.next_frame(), opened);
  EXPECT_EQ(frames_until_idle(schedule, opened, {}).size(), 1u);
}

TEST(FrameSchedule, ARevealThatNeverComesStopsAfterAFewFramesAndInputStartsAnother) {
  FrameSchedule schedule = idle_schedule();
  const std::vector<std::optional<milliseconds>> forever(60, milliseconds(0));
  schedule.input_arrived();
  const size_t first = frames_until_idle(schedule, Clock::time_point{} + milliseconds(1000), forever).size();
  EXPECT_GE(first, 5u);
  EXPECT_LE(first, 20u);
  EXPECT_FALSE(schedule.next_frame());

  schedule.input_arrived();
  EXPECT_EQ(frames_until_idle(schedule, Clock::time_point{} + milliseconds(2000), forever).size(), first);
}

TEST(FrameSchedule, InputKeptInTheQueueGetsAnotherFrameAtOnce) {
  const Clock::time_point start{};
  FrameSchedule schedule = idle_schedule();
  ASSERT_FALSE(schedule.next_frame());

  schedule.input_arrived();
  for (int i = 0; i < 5; ++i) schedule.frame_done(start + milliseconds(i), true);
  ASSERT_TRUE(schedule.next_frame());
  EXPECT_LE(*schedule.next_frame(), start + milliseconds(4));
}

}  // namespace
}  // namespace kerno::shell
