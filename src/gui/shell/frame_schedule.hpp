#pragma once
// After input Dear ImGui needs a few more frames: one or two to settle (a click's change shows the next frame; presses
// queued in one wait are fed one per frame), then those a tooltip or popup still waits for (`pending_reveal`), until
// it shows. Then none.

#include <chrono>
#include <optional>

namespace kerno::shell {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  void input_arrived();
  // `reveal_in`: how long after this frame the toolkit shows something it has pending without new input (a tooltip
  // under a resting pointer, a popup laid out hidden for its first frame); none when nothing is pending.
  void frame_done(Clock::time_point at, bool input_still_queued,
                  std::optional<Clock::duration> reveal_in = std::nullopt);

  // A time at or before now means at once.
  std::optional<Clock::time_point> next_frame() const;

 private:
  int settle_frames_ = 2;  // the first frames after start-up lay windows out
  Clock::time_point last_frame_{};
  std::optional<Clock::time_point> reveal_;
  int reveal_frames_ = 0;  // frames in a row that something was pending
};

}  // namespace kerno::shell
