#pragma once
// Called by show_player_overlays (player_ui.hpp).

#include "app/intents.hpp"

namespace kerno {

class App;
class ImageLoader;

// Draws nothing for other items or without a catalogue. A click on a channel
// plays it and keeps the panel open.
void channel_list_panel(const App& app, ImageLoader& images, Intents& intents);
// Takes no pointer input.
void stream_info_window(const App& app);

}  // namespace kerno
