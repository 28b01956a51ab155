/*
 * Declares the page the central panel shows, chosen from the app's state, and the function that
 * draws that page.
 */
#pragma once

#include "app/app.hpp"
#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {

enum class CentralContent { Playlists, Settings, Welcome, Favorites, Recent, NoCatalog, Search, Home, Browse };
CentralContent central_content(const App& app);

void central_panel(const App& app, ImageLoader& images, const BrandTextures& brand, Intents& intents);

}  // namespace kerno
