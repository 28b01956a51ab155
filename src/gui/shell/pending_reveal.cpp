#include "shell/pending_reveal.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

namespace kerno::shell {
namespace {

using Duration = std::chrono::steady_clock::duration;

// A frame a little after a delay runs out, so that the toolkit's own sum of frame times has passed it.
constexpr float kMarginSeconds = 0.02f;

bool shows_on_its_own(const ImGuiWindow& window) {
  return window.Active && (window.Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) != 0;
}

Duration after_seconds(float seconds) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<float>(std::max(seconds, 0.0f)));
}

}  // namespace

std::optional<Duration> pending_reveal() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (const ImGuiWindow* window : g.Windows)
    if (shows_on_its_own(*window) && window->Hidden) return Duration::zero();
  // Only an item under the pointer asks for a delayed hover; a tooltip that shows has had its delay.
  if (g.HoverItemDelayId == 0 || tooltip_shown()) return std::nullopt;

  // The hover is granted once the pointer has rested long enough (seen the frame after) and the item's delay has run
  // out; the next frame is due at the first of these still ahead.
  std::optional<float> wait;
  const auto sooner = [&wait](float seconds) { wait = wait ? std::min(*wait, seconds) : seconds; };
  const ImGuiStyle& style = g.Style;
  if (g.HoverItemUnlockedStationaryId != g.HoverItemDelayId) {
    const float rest_left = style.HoverStationaryDelay - g.MouseStationaryTimer;
    sooner(rest_left > 0.0f ? rest_left + kMarginSeconds : 0.0f);
  }
  for (float delay : {style.HoverDelayShort, style.HoverDelayNormal})
    if (g.HoverItemDelayTimer < delay) sooner(delay - g.HoverItemDelayTimer + kMarginSeconds);
  if (!wait) return std::nullopt;
  return after_seconds(*wait);
}

bool tooltip_shown() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return std::any_of(g.Windows.begin(), g.Windows.end(), [](const ImGuiWindow* window) {
    return shows_on_its_own(*window) && !window->Hidden && (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
  });
}

}  // namespace kerno::shell
