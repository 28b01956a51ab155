#pragma once
// What the library's rows, cards and menus ask for, carried out on the App.

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"

namespace kerno {

// `open_in_live_tv` matters for Select only: pages other than Live TV pass
// true, so selecting a channel there shows it in the Live TV list.
void item_action(App& app, const Item& item, ItemAction action, bool open_in_live_tv);

// All categories, no search, the channel selected and scrolled to. A channel
// the catalogue no longer holds changes nothing.
void show_in_live_tv(App& app, const Item& item);

// The second click of a double click whose first click changed the page:
// plays the channel that first click showed in Live TV, if it did one.
void double_click_after_page_change(App& app);

// Says which; nothing without an active playlist.
void toggle_favorite_with_notice(App& app, const Item& item);
void copy_stream_link(App& app, const Item& item);

bool is_favorite_of_active(const App& app, const Item& item);

// On the App's clock; none until the stream's guide is loaded.
std::optional<std::string> now_playing_title(const App& app, std::optional<uint64_t> stream_id);

}  // namespace kerno
