#pragma once
// The small pieces the player screen, its bars, the side panels and the mini
// player share. They draw in the current window and return at once what the
// user did; they keep nothing between frames. Texts are drawn as text: never
// a format or an ID (IDs come from the caller's ID stack plus a fixed name).

#include <optional>
#include <string_view>

#include <imgui.h>

#include "app/intents.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"

namespace kerno {

class ImageLoader;
struct Item;

// Icon sizes of the bars.
inline constexpr float kPlayerIconLarge = 26.0f;   // back, play / pause
inline constexpr float kPlayerIconMedium = 20.0f;  // seek, channels, full screen
inline constexpr float kPlayerIconSmall = 18.0f;   // close, mute

// A window floating in front of the player screen, at the place and size set
// before it: `fill`, a border, round corners and `padding` around its
// content. It ends, and its look is popped, at the end of the scope.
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

// The green "LIVE" badge: 46 × 20 taken from the layout.
void live_badge();
// A transparent icon button of the bars, (size + 22) × (size + 18) at least,
// with its hover text as tooltip; `id` names it among its neighbours. A
// button that is not `enabled` shows dimmed and takes no click.
Interaction player_icon_button(std::string_view id, std::string_view icon, std::string_view hover, float size,
                               bool enabled = true);
// The width player_icon_button takes for `icon` at `size`.
float player_icon_button_width(std::string_view icon, float size);
// The button that opens a side panel (or closes it when `open`); clicked.
bool player_toggle_button(bool open, std::string_view icon, std::string_view hover);
// The width player_toggle_button takes for `icon`.
float player_toggle_button_width(std::string_view icon);
// A full-width 32 px list row with a check mark when selected; clicked.
bool check_row(std::string_view id, std::string_view text, bool selected);
// An option of a choice row; clicked.
bool choice_button(std::string_view text, bool selected);
// A rectangle whose colour runs from `top` to `bottom`.
void gradient_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 top, ImU32 bottom);
// "Sync" / "Timing": the label, then the minus / value / plus / "Reset"
// stepper of the delay `property`, now `value` seconds.
void delay_adjust_row(std::string_view label, std::string_view property, double value, std::string_view earlier,
                      std::string_view later, Intents& intents);
// The toolkit's tooltip with `text` as it is, when the last item is hovered.
void text_tooltip(std::string_view text);

// In place of the picture of a stream that has none (a radio channel), in
// `min`–`max`: the channel's logo, or its name, and "Audio only" below,
// centred. `compact` for the mini player's small picture.
void audio_only_card(ImDrawList* painter, ImageLoader& images, const Item& item, ImVec2 min, ImVec2 max,
                     bool compact);

// For end-to-end tests: an "event <key> <value>" line of the test report
// when the value of `key` changed (nothing unless the report is written).
void report_state(std::string_view key, std::string_view value);

}  // namespace kerno
