#include "player_ui/player_keys.hpp"

#include <algorithm>
#include <iterator>

#include <imgui.h>

namespace kerno {
namespace {

KeyStroke stroke(ImGuiKey key) {
  if (ImGui::IsKeyPressed(key, false)) return KeyStroke::Press;
  return ImGui::IsKeyPressed(key, true) ? KeyStroke::Repeat : KeyStroke::None;
}

// A key held down (or a release read late) must not act again: most keys
// count their first press only.
bool pressed(ImGuiKey key) { return stroke(key) == KeyStroke::Press; }

constexpr ImGuiKey kRepeatingKeys[] = {ImGuiKey_UpArrow, ImGuiKey_DownArrow, ImGuiKey_LeftArrow,
                                       ImGuiKey_RightArrow};

// Pointer movement, the wheel, a button press and any key press, repeats
// included, count as activity over the player: its controls come back or stay.
bool player_activity() {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f) return true;
  if (io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f) return true;
  for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) {
    if (ImGui::IsMouseClicked(button)) return true;
  }
  for (int key = ImGuiKey_NamedKey_BEGIN; key < ImGuiKey_NamedKey_END; ++key) {
    if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(key), true)) return true;
  }
  return false;
}

}  // namespace

PlayerKeys read_player_keys() {
  const ImGuiIO& io = ImGui::GetIO();
  PlayerKeys keys;
  keys.activity = player_activity();
  keys.text_focus = io.WantTextInput;
  keys.escape = pressed(ImGuiKey_Escape);
  keys.enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeypadEnter);
  if (io.KeyCtrl || io.KeyAlt || io.KeySuper) return keys;
  keys.cycle_subtitles = pressed(ImGuiKey_C);
  keys.cycle_audio = pressed(ImGuiKey_A);
  keys.screenshot = pressed(ImGuiKey_S);
  keys.toggle_stats = pressed(ImGuiKey_I);
  keys.toggle_channels = pressed(ImGuiKey_L);
  keys.slower = pressed(ImGuiKey_LeftBracket);
  keys.faster = pressed(ImGuiKey_RightBracket);
  keys.pause = pressed(ImGuiKey_Space) || pressed(ImGuiKey_K);
  keys.fullscreen = pressed(ImGuiKey_F) || pressed(ImGuiKey_F11);
  keys.left = stroke(ImGuiKey_LeftArrow);
  keys.right = stroke(ImGuiKey_RightArrow);
  keys.page_up = pressed(ImGuiKey_PageUp);
  keys.page_down = pressed(ImGuiKey_PageDown);
  keys.volume_up = stroke(ImGuiKey_UpArrow);
  keys.volume_down = stroke(ImGuiKey_DownArrow);
  keys.mute = pressed(ImGuiKey_M);
  return keys;
}

bool player_key_held() {
  return std::any_of(std::begin(kRepeatingKeys), std::end(kRepeatingKeys),
                     [](ImGuiKey key) { return ImGui::IsKeyDown(key); });
}

}  // namespace kerno
