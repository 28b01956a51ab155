#pragma once
// The item actions of the library pages (play, favourite, copy the stream
// link, select, show a channel in Live TV). The logic lives with the App
// (app/item_actions.hpp) so it is tested without a window; this installs it
// into the shell's hooks for the pages that reach it through them.

#include "app/item_actions.hpp"
#include "pages/pages.hpp"

namespace kerno {

void install_item_actions(LibraryScreens& screens, PageContext context);

}  // namespace kerno
