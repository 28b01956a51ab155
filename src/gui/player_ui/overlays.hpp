#pragma once
// The overlays of the player screen besides the side panels: the channel
// list panel and the stream information window. show_player_overlays
// (player_ui.hpp) calls them.

#include "app/intents.hpp"

namespace kerno {

class App;
class ImageLoader;

// The channel list over a live channel; draws nothing for other items or
// without a catalogue. A click on a channel plays it and keeps the panel open.
void channel_list_panel(const App& app, ImageLoader& images, Intents& intents);
// The small table of facts about the stream; takes no pointer input.
void stream_info_window(const App& app);

}  // namespace kerno
