#pragma once
// The library screens: the pages and dialog bodies that fill the shell's
// LibraryScreens hooks. Each page file offers an install function that sets
// its hooks; install_library_pages calls them all once, when the window opens.

#include "images/image_loader.hpp"
#include "pages/library_screens.hpp"
#include "theme/textures.hpp"

namespace kerno {

// What pages draw with besides the App: the poster and logo loader and the
// brand images. Both outlive the pages.
struct PageContext {
  ImageLoader& images;
  const BrandTextures& brand;
};

void install_library_pages(LibraryScreens& screens, PageContext context);

// The settings page and its confirmation of clearing the watch history.
void install_settings_page(LibraryScreens& screens, PageContext context);
// The update window's content.
void install_update_window(LibraryScreens& screens, PageContext context);
// One per page file.
void install_playlist_editor(LibraryScreens& screens, PageContext context);
void install_playlists_page(LibraryScreens& screens, PageContext context);
void install_playlist_switcher(LibraryScreens& screens, PageContext context);
void install_welcome_page(LibraryScreens& screens, PageContext context);
void install_no_catalog_page(LibraryScreens& screens, PageContext context);
// The Live TV, Movies and Series pages.
void install_browse_pages(LibraryScreens& screens, PageContext context);
void install_search_page(LibraryScreens& screens, PageContext context);
void install_details_dialog(LibraryScreens& screens, PageContext context);
void install_favorites_history(LibraryScreens& screens, PageContext context);
void install_home_page(LibraryScreens& screens, PageContext context);

}  // namespace kerno
