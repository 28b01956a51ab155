#pragma once
// The pages and page parts of the library screens that the shell's panels
// hand over to. The library screens fill these in; an empty one draws
// nothing, so the shell runs before those pages exist.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "images/image_loader.hpp"
#include "widgets/items.hpp"

namespace kerno {

struct LibraryScreens {
  // Inside the sidebar's switcher popup: (content width, card width, chosen
  // playlist, add pressed, manage pressed).
  std::function<void(App&, float, float, std::optional<uint64_t>&, bool&, bool&)> playlist_switcher_menu;

  std::function<void(App&)> playlists_header;
  std::function<void(App&, const std::vector<Playlist>&)> playlists_page_list;
  std::function<void(App&)> settings_page;
  std::function<void(App&)> welcome_page;
  std::function<void(App&, const std::string&)> no_catalog_page;
  std::function<void(App&, const Catalog&)> search_page;
  std::function<void(App&, const Catalog&)> home_page;
  std::function<void(App&, const Catalog&, ItemKind)> browse_screen;

  // Favorites page parts. The chips change App::favorites_filter at once.
  std::function<void(App&, const std::vector<Saved>&)> favorite_kind_chips;
  std::function<void(const std::vector<Saved>&, ImageLoader&, std::optional<std::pair<Item, ItemAction>>&)>
      favorite_channel_rows;
  std::function<void(const std::vector<Saved>&, ImageLoader&, std::optional<Item>&)> favorite_poster_grid;
  // Recently watched page parts; entries carry their position in the whole history.
  std::function<void(App&, const std::vector<std::pair<size_t, Saved>>&)> history_header;
  std::function<void(const std::vector<std::pair<size_t, Saved>>&, ImageLoader&, std::optional<size_t>&,
                     std::optional<Saved>&)>
      history_rows;

  // Dialog bodies, drawn inside the modal frame the window layer opens while
  // the dialog's App field is set. They report what the user chose; the App
  // applies it after the frame's drawing.
  std::function<void(App&)> details_dialog;
  // (submit pressed, cancel pressed)
  std::function<void(App&, bool&, bool&)> playlist_editor_dialog;
  std::function<DeleteChoice(App&)> delete_dialog;
  std::function<UpdateChoice(App&)> update_dialog;
  // The question before the watch history of every playlist is cleared.
  std::function<ConfirmChoice(App&)> clear_history_dialog;

  // Actions of the library screens the pages above report into.
  std::function<void(App&, const Item&)> show_in_live_tv;
  std::function<void(App&, const Item&, ItemAction, bool)> item_action;
};

}  // namespace kerno
