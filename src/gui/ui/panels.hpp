#pragma once
// The sidebar, top bar and central panel around the pages.

#include <optional>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {

// Held for the whole run, on the interface thread.
struct PanelResources {
  ImageLoader& images;
  const BrandTextures& brand;
};

// For every screen but the player's.
void draw_panels(const App& app, PanelResources& resources, Intents& intents);

// On a narrow window that of the Live TV page's right-hand column, so that
// it covers none of the page's channel rows.
float mini_player_width(float window_width);

// None while it doesn't show.
std::optional<ImRect> mini_player_cover(const App& app, ImVec2 display);

}  // namespace kerno
