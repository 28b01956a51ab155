#pragma once
// The built-in player's picture in a window's draw list.

#include <imgui.h>

namespace kerno {

class VideoPicture;

// Adds a paint callback that draws the player's current frame into
// `min`–`max` of `painter` (clipped like everything else in that window),
// then resets the toolkit's render state. Does nothing without a picture
// (a player that draws no video, a stand-in in tests).
void add_video(ImDrawList* painter, const VideoPicture* picture, ImVec2 min, ImVec2 max);

}  // namespace kerno
