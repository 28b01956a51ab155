#include "pages/pages.hpp"

namespace kerno {

void install_library_pages(LibraryScreens& screens, PageContext context) {
  // One line per page file, in the order the shell draws them.
  (void)screens;
  (void)context;
}

}  // namespace kerno
