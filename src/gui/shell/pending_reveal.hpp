#pragma once
// What Dear ImGui will show on a later frame without new input: a tooltip or popup begun this frame (laid out hidden
// on its first frame), or a tooltip that waits for the pointer to rest and its hover delay to run out. Read after a
// frame; the frame schedule draws until it has shown.

#include <chrono>
#include <optional>

namespace kerno::shell {

// None when nothing is pending; zero when the next frame moves it on; else the time until the next delay runs out.
std::optional<std::chrono::steady_clock::duration> pending_reveal();

// Whether a tooltip showed in the last frame.
bool tooltip_shown();

}  // namespace kerno::shell
