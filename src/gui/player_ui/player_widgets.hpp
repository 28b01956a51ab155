#pragma once
// Pieces the player's screens share. They keep nothing between frames; texts
// are drawn as text, never a format or an ID (IDs come from the caller's ID
// stack plus a fixed name).

#include <optional>
#include <string_view>

#include <imgui.h>

#include "app/intents.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"

namespace kerno {

class ImageLoader;
struct Item;

inline constexpr float kPlayerIconLarge = 26.0f;   // back, play / pause
inline constexpr float kPlayerIconMedium = 20.0f;  // seek, channels, full screen
inline constexpr float kPlayerIconSmall = 18.0f;   // close, mute

// At the place and size set before it; ends, popping its look, at the end of the scope.
class FloatingPanel {
 public:
  FloatingPanel(const char* id, ImU32 fill, float padding, ImGuiWindowFlags flags);
  ~FloatingPanel();
  FloatingPanel(const FloatingPanel&) = delete;
  FloatingPanel& operator=(const FloatingPanel&) = delete;

 private:
  StyleColors colours_;
  StyleVars vars_;
};

void live_badge();
// At least (size + 22) × (size + 18); `id` names it among its neighbours. One
// not `enabled` shows dimmed and takes no click.
Interaction player_icon_button(std::string_view id, std::string_view icon, std::string_view hover, float size,
                               bool enabled = true);
float player_icon_button_width(std::string_view icon, float size);
// Closes the panel when `open`.
bool player_toggle_button(bool open, std::string_view icon, std::string_view hover);
float player_toggle_button_width(std::string_view icon);
bool check_row(std::string_view id, std::string_view text, bool selected);
bool choice_button(std::string_view text, bool selected);
void gradient_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 top, ImU32 bottom);
// `value`: the delay `property`, now, in seconds.
void delay_adjust_row(std::string_view label, std::string_view property, double value, std::string_view earlier,
                      std::string_view later, Intents& intents);
void text_tooltip(std::string_view text);

// In place of the picture of a stream that has none (a radio channel).
// `compact` for the mini player's small picture.
void audio_only_card(ImDrawList* painter, ImageLoader& images, const Item& item, ImVec2 min, ImVec2 max,
                     bool compact);

// "event <key> <value>" when `key`'s value changed (nothing unless the report is written).
void report_state(std::string_view key, std::string_view value);

}  // namespace kerno
