/*
 * Sets up every library screen by handing the same screens and context to each page file's install
 * function in turn, so each file registers its own pages, menus or dialogs.
 */
#include "pages/pages.hpp"

#include "pages/item_actions.hpp"

namespace kerno {

void install_library_pages(LibraryScreens& screens, PageContext context) {
  // One line per page file, in the order the shell draws them.
  install_settings_page(screens, context);
  install_update_window(screens, context);
  install_playlist_switcher(screens, context);
  install_welcome_page(screens, context);
  install_no_catalog_page(screens, context);
  install_playlists_page(screens, context);
  install_playlist_editor(screens, context);
  install_item_actions(screens, context);
  install_browse_pages(screens, context);
  install_favorites_history(screens, context);
  install_home_page(screens, context);
  install_search_page(screens, context);
  install_details_dialog(screens, context);
}

}  // namespace kerno
