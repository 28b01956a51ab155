#pragma once
// The player screen and what floats over it or over the library pages:
// the full-window screen with its bars, message box and dialogs, the side
// panels and channel list, the stream information window, and the mini
// player. The frame layer calls them in this order within one frame:
//   with `screen` Player and a session: player_screen, then
//     show_player_overlays;
//   otherwise, while a session exists: mini_player.
// They add what the user asked to the frame's intents, which the frame hands
// to App::apply once everything is drawn.

#include <chrono>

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

// Lays out the whole screen in the current full-window panel (no padding,
// black fill).
PlayerScreenResult player_screen(const App& app, ImageLoader& images, Intents& intents);

// The stream information window (when asked for) and the open side panel.
void show_player_overlays(const App& app, ImageLoader& images, Intents& intents);

// `width`: at most kMiniPlayerWidth (the layer that lays out the pages
// chooses it). While a dialog is open it lies under the dialog's backdrop
// and takes no input.
void mini_player(const App& app, ImageLoader& images, float width, Intents& intents);

// Whether the mini player shows in this frame.
bool mini_player_shown(const App& app);

// Where the notices' column sits, from the window's bottom-right corner to
// its own: above a mini player `mini_width` wide while it shows; on the
// player screen above the control bar, and left of an open side panel or
// channel list.
struct NoticeOffset {
  float right = 22.0f;
  float bottom = 22.0f;
};
NoticeOffset notice_offset(const App& app, float mini_width);

// The width at the right of the player screen that an open side panel or
// channel list takes, with a gap before it; 0 while none is open.
float side_panel_room(const App& app);

}  // namespace kerno
