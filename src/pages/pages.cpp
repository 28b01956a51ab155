#include "pages/pages.hpp"

namespace kerno {

void install_library_pages(LibraryScreens& screens, PageContext context) {
  // One line per page file, in the order the shell draws them.
  install_settings_page(screens, context);
  install_update_window(screens, context);
}

}  // namespace kerno
