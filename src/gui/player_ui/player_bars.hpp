#pragma once
// The player screen's controls: the top bar (back, title, what plays, close)
// and the bottom bar (seek bar, transport buttons, time, panel toggles,
// volume and mute). They draw in the current window and add what the user
// asked to the frame's intents; they keep nothing between frames.

#include <optional>
#include <string_view>

#include "app/app_types.hpp"
#include "app/intents.hpp"
#include "model/records.hpp"

namespace kerno {

class App;

// The per-frame values the screen hands down: the session's item as it
// stood at the start of the frame, and the readings copied then.
struct PlayerFrame {
  Item item;
  bool is_live = false;
  std::string subtitle;
  PlayerReadings readings;
  double now = 0.0;
  // Where the seek bar is dragged to, as the seek bar drew it this frame.
  std::optional<float> seek_drag;
  // The session finished or failed: nothing plays, nothing to pause or seek.
  bool ended = false;
};

void player_top_bar(const App& app, const PlayerFrame& frame, Intents& intents);
// The seek bar: films and episodes with a known duration. Seeks once, when
// the drag ends (or on a click, or on keyboard activation).
void seek_bar(PlayerFrame& frame, Intents& intents);
void player_transport_bar(const App& app, const PlayerFrame& frame, Intents& intents);

}  // namespace kerno
