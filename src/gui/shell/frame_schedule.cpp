#include "shell/frame_schedule.hpp"

#include <algorithm>
#include <utility>

namespace kerno::shell {
namespace {

// A frame a little after a delay runs out, so the toolkit sees it expired.
constexpr auto kMargin = std::chrono::milliseconds(20);
constexpr int kSettleFrames = 2;

}  // namespace

FrameSchedule::FrameSchedule(std::vector<Clock::duration> hover_delays) : hover_delays_(std::move(hover_delays)) {}

void FrameSchedule::input_arrived(Clock::time_point at) {
  settle_frames_ = kSettleFrames;
  follow_ups_.clear();
  for (Clock::duration delay : hover_delays_) follow_ups_.push_back(at + delay + kMargin);
}

void FrameSchedule::frame_done(Clock::time_point at, bool input_still_queued) {
  last_frame_ = at;
  if (input_still_queued)
    settle_frames_ = std::max(settle_frames_, 1);
  else if (settle_frames_ > 0)
    --settle_frames_;
  std::erase_if(follow_ups_, [at](Clock::time_point due) { return due <= at; });
}

std::optional<FrameSchedule::Clock::time_point> FrameSchedule::next_frame() const {
  if (settle_frames_ > 0) return last_frame_;
  if (follow_ups_.empty()) return std::nullopt;
  return *std::min_element(follow_ups_.begin(), follow_ups_.end());
}

}  // namespace kerno::shell
