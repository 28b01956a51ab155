#pragma once
// The player screen and what floats over it or over the library pages. Per
// frame: with `screen` Player and a session, player_screen then
// show_player_overlays; otherwise, while a session exists, mini_player.

#include <chrono>
#include <optional>

#include "app/app_types.hpp"
#include "app/intents.hpp"

namespace kerno {

class App;
class ImageLoader;

// How often the player screen wants a frame while its controls show.
inline constexpr std::chrono::milliseconds kControlsFrame{400};

struct PlayerScreenResult {
  bool controls_shown = true;
};

// In the current full-window panel (no padding, black fill).
PlayerScreenResult player_screen(const App& app, ImageLoader& images, Intents& intents);

void show_player_overlays(const App& app, ImageLoader& images, Intents& intents);

// `width`: at most kMiniPlayerWidth. While a dialog is open it lies under the
// dialog's backdrop and takes no input.
void mini_player(const App& app, ImageLoader& images, float width, Intents& intents);

bool mini_player_shown(const App& app);

// From the window's bottom-right corner: above a mini player `mini_width`
// wide. On the player screen the column hangs from `top` instead, below the
// top bar (and the stream information box), left of an open panel: the
// subtitles and the control bar keep the bottom of the picture.
struct NoticeOffset {
  float right = 22.0f;
  float bottom = 22.0f;
  std::optional<float> top;
};
NoticeOffset notice_offset(const App& app, float mini_width);

float side_panel_room(const App& app);

}  // namespace kerno
