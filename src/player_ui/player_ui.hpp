#pragma once
// The player screen and what floats over it or over the library pages:
// the full-window screen with its bars, message box and dialogs, the side
// panels and channel list, the stream information window, and the mini
// player. The frame layer calls them in this order within one frame:
//   with `screen` Player and a session: player_screen, then
//     show_player_overlays;
//   otherwise, while a session exists: mini_player, then
//     App::mini_player_actions with its flags.

#include <chrono>

#include "app/app_types.hpp"

namespace kerno {

class App;
class ImageLoader;

// How often the player screen wants a frame while its controls show.
inline constexpr std::chrono::milliseconds kControlsFrame{400};

struct PlayerScreenResult {
  bool controls_shown = true;
};

// Lays out the whole screen in the current full-window panel (no padding,
// black fill) and handles what the user did in it.
PlayerScreenResult player_screen(App& app, ImageLoader& images);

// The stream information window (when asked for) and the open side panel.
void show_player_overlays(App& app, ImageLoader& images);

// What the mini player was asked this frame.
struct MiniPlayerFlags {
  bool toggle_pause = false;
  bool stop = false;
  bool open_full_player = false;
};
MiniPlayerFlags mini_player(App& app, ImageLoader& images);

}  // namespace kerno
