#pragma once
// The large area right of the sidebar and below the top bar: which page
// fills it, and the logic of the Favorites and Recently watched pages.

#include "app/app.hpp"
#include "images/image_loader.hpp"
#include "pages/library_screens.hpp"

namespace kerno {

// What the central panel shows, by the App's page and the library's state.
enum class CentralContent { Playlists, Settings, Welcome, Favorites, Recent, NoCatalog, Search, Home, Browse };
CentralContent central_content(const App& app);

// Draws the page into the current window (the central panel).
void central_panel(App& app, ImageLoader& images, const LibraryScreens& screens);

}  // namespace kerno
