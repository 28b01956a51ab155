#pragma once
// After input Dear ImGui needs a few more frames: one or two to settle (a click's change shows the next frame; presses
// queued in one wait are fed one per frame) and one as each hover delay runs out.

#include <chrono>
#include <optional>
#include <vector>

namespace kerno::shell {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameSchedule(std::vector<Clock::duration> hover_delays);

  void input_arrived(Clock::time_point at);
  void frame_done(Clock::time_point at, bool input_still_queued);

  // A time at or before now means at once.
  std::optional<Clock::time_point> next_frame() const;

 private:
  std::vector<Clock::duration> hover_delays_;
  int settle_frames_ = 2;  // the first frames after start-up lay windows out
  Clock::time_point last_frame_{};
  std::vector<Clock::time_point> follow_ups_;
};

}  // namespace kerno::shell
