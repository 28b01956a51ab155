#pragma once
// The large area right of the sidebar and below the top bar: which page
// fills it.

#include "app/app.hpp"
#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {

// What the central panel shows, by the App's page and the library's state.
enum class CentralContent { Playlists, Settings, Welcome, Favorites, Recent, NoCatalog, Search, Home, Browse };
CentralContent central_content(const App& app);

// Draws the page into the current window (the central panel).
void central_panel(const App& app, ImageLoader& images, const BrandTextures& brand, Intents& intents);

}  // namespace kerno
