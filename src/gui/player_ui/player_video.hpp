#pragma once

#include <imgui.h>

namespace kerno {

class VideoPicture;

// Clipped like everything else in that window; resets the toolkit's render
// state after. Does nothing without a picture (no video, a stand-in in tests).
void add_video(ImDrawList* painter, const VideoPicture* picture, ImVec2 min, ImVec2 max);

}  // namespace kerno
