#pragma once
// The three panels around and under the pages: the sidebar at the left, the
// top bar above, the central panel in the rest. Each panel draws and records
// what the user asked for; the App changes once the frame is drawn.

#include <optional>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {

// What the panels draw with beside the App, held for the whole run
// (interface thread).
struct PanelResources {
  ImageLoader& images;
  const BrandTextures& brand;
};

// Lays out the three panels over the whole display for a screen other than
// the player's.
void draw_panels(const App& app, PanelResources& resources, Intents& intents);

// The mini player's width beside the pages: its own, or on a narrow window
// that of the Live TV page's right-hand column, so that it covers none of
// the page's channel rows.
float mini_player_width(float window_width);

// Where the mini player lies over the pages while it shows (none otherwise).
std::optional<ImRect> mini_player_cover(const App& app, ImVec2 display);

}  // namespace kerno
