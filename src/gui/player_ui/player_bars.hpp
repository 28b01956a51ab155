#pragma once
// The player screen's top and bottom bars. They keep nothing between frames.

#include <optional>
#include <string_view>

#include "app/app_types.hpp"
#include "app/intents.hpp"
#include "model/records.hpp"

namespace kerno {

class App;

// The session's item as it stood at the start of the frame, and the readings copied then.
struct PlayerFrame {
  Item item;
  bool is_live = false;
  std::string subtitle;
  PlayerReadings readings;
  double now = 0.0;
  std::optional<float> seek_drag;
  // The session finished or failed: nothing plays, nothing to pause or seek.
  bool ended = false;
};

void player_top_bar(const App& app, const PlayerFrame& frame, Intents& intents);
// Films and episodes with a known duration. Seeks once, when the drag ends
// (or on a click, or on keyboard activation).
void seek_bar(PlayerFrame& frame, Intents& intents);
void player_transport_bar(const App& app, const PlayerFrame& frame, Intents& intents);

}  // namespace kerno
