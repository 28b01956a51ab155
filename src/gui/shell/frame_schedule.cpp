#include "shell/frame_schedule.hpp"

#include <algorithm>

namespace kerno::shell {
namespace {

constexpr int kSettleFrames = 2;
// A tooltip takes about four frames from the pointer's rest; a reveal that is still pending after this many frames
// is one the toolkit never makes (an item whose name changes every frame), and waits for input.
constexpr int kMostRevealFrames = 12;

}  // namespace

void FrameSchedule::input_arrived() {
  settle_frames_ = kSettleFrames;
  reveal_frames_ = 0;
}

void FrameSchedule::frame_done(Clock::time_point at, bool input_still_queued,
                               std::optional<Clock::duration> reveal_in) {
  last_frame_ = at;
  if (input_still_queued)
    settle_frames_ = std::max(settle_frames_, 1);
  else if (settle_frames_ > 0)
    --settle_frames_;
  reveal_frames_ = reveal_in ? reveal_frames_ + 1 : 0;
  reveal_.reset();
  if (reveal_in && reveal_frames_ <= kMostRevealFrames) reveal_ = at + std::max(*reveal_in, Clock::duration::zero());
}

std::optional<FrameSchedule::Clock::time_point> FrameSchedule::next_frame() const {
  if (settle_frames_ > 0) return last_frame_;
  return reveal_;
}

}  // namespace kerno::shell
