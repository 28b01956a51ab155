#pragma once
// What the library's rows, cards and menus ask for, carried out on the App:
// play, star or unstar, copy the stream link, select; taking a channel from
// another page to the Live TV page; and the programme a channel has on air.

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"

namespace kerno {

// `open_in_live_tv` matters for Select only: pages other than Live TV pass
// true, so selecting a channel there shows it in the Live TV list.
void item_action(App& app, const Item& item, ItemAction action, bool open_in_live_tv);

// Opens the Live TV page on the channel with the item's key: all categories,
// no search, the channel selected and scrolled to. A channel the catalogue
// no longer holds changes nothing.
void show_in_live_tv(App& app, const Item& item);

// The second click of a double click whose first click changed the page:
// plays the channel that first click showed in Live TV, if it did one.
void double_click_after_page_change(App& app);

// Stars or unstars the item for the active playlist and says which; nothing
// without an active playlist.
void toggle_favorite_with_notice(App& app, const Item& item);
// Puts the item's stream address on the clipboard; nothing without one.
void copy_stream_link(App& app, const Item& item);

// Whether the item is a favourite of the active playlist.
bool is_favorite_of_active(const App& app, const Item& item);

// The title of the guide entry on air now (the App's clock) for the stream,
// when its guide is loaded.
std::optional<std::string> now_playing_title(const App& app, std::optional<uint64_t> stream_id);

}  // namespace kerno
