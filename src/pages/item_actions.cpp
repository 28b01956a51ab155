/*
 * Fills the shell's item_action and show_in_live_tv hooks with lambdas that forward to the App's
 * functions of the same names.
 */
#include "pages/item_actions.hpp"

namespace kerno {

void install_item_actions(LibraryScreens& screens, PageContext /*context*/) {
  screens.item_action = [](App& app, const Item& item, ItemAction action, bool open_in_live_tv) {
    item_action(app, item, action, open_in_live_tv);
  };
  screens.show_in_live_tv = [](App& app, const Item& item) { show_in_live_tv(app, item); };
}

}  // namespace kerno
