#pragma once
// The frames that user input needs beyond the one that shows it.
//
// The window draws nothing while nothing happens. After input, though, Dear
// ImGui needs a few more frames: one or two to settle (a click changes state
// that the next frame shows; fast presses queued in one wait are fed one per
// frame), and one each when a hover delay runs out (hover highlights wait for
// the pointer to rest, tooltips for a longer delay). This class says when
// those frames are due; it knows nothing of the window.

#include <chrono>
#include <optional>
#include <vector>

namespace kerno::shell {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // `hover_delays`: the toolkit's hover delays (stationary, short, normal).
  explicit FrameSchedule(std::vector<Clock::duration> hover_delays);

  // Input reached the toolkit at `at`.
  void input_arrived(Clock::time_point at);
  // A frame ended at `at`; `input_still_queued` when the toolkit kept input
  // events for the next frame.
  void frame_done(Clock::time_point at, bool input_still_queued);

  // When input still needs a frame: a time at or before now means at once.
  std::optional<Clock::time_point> next_frame() const;

 private:
  std::vector<Clock::duration> hover_delays_;
  int settle_frames_ = 2;  // the first frames after start-up lay windows out
  Clock::time_point last_frame_{};
  std::vector<Clock::time_point> follow_ups_;
};

}  // namespace kerno::shell
