#include "pages/pages.hpp"

#include "pages/item_actions.hpp"

namespace kerno {

void install_library_pages(LibraryScreens& screens, PageContext context) {
  // One line per page file, in the order the shell draws them.
  install_item_actions(screens, context);
  install_browse_pages(screens, context);
}

}  // namespace kerno
