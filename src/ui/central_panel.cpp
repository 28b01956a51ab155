/*
 * Chooses the page that fills the central area from the screen kind and the App's state, then
 * draws it through the callbacks in `LibraryScreens`, each skipped when empty. The favourites and
 * history pages collect their entries first and show an empty state when there are none. The row
 * callbacks report a choice through out-parameters, and the store is changed or an item played
 * only after the scroll area has closed. The search, home and browse pages need a catalogue, which
 * `central_content` checks before choosing them.
 */
#include "ui/central_panel.hpp"

#include <string>

#include "catalog/search.hpp"
#include "store/bookkeeping.hpp"
#include "text/text.hpp"
#include "ui/shell_parts.hpp"
#include "widgets/cards.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// The icon of an empty state for a kind; the return after the switch covers values outside the
// enum.
std::string_view kind_icon(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "\xF0\x9F\x93\xBA";
    case ItemKind::Movie: return "\xF0\x9F\x8E\xAC";
    case ItemKind::Series: return "\xF0\x9F\x8E\x9E";
  }
  return "\xF0\x9F\x93\xBA";
}

// A search of only whitespace counts as blank, so the Home page shows rather than search results.
bool search_is_blank(const App& app) { return trim_unicode(app.search).empty(); }

// A vertical scroll area over the rest of the panel.
template <class Draw>
void scroll_area(const char* id, Draw&& draw) {
  // A zero size fills the space left in the panel; `EndChild` is needed whatever `BeginChild`
  // returns.
  if (ImGui::BeginChild(id, ImVec2(0.0f, 0.0f), ImGuiChildFlags_None)) draw();
  ImGui::EndChild();
}

void playlists_page(App& app, const LibraryScreens& screens) {
  if (screens.playlists_header) screens.playlists_header(app);
  gap(14.0f);
  if (app.store.playlists.empty()) {
    empty_state("\xF0\x9F\x93\x82", "No playlists yet",
                "Add the playlist details from your TV provider to start watching.");
    return;
  }
  // A copy, so the list being drawn stays intact if the callback changes the store through `app`.
  const std::vector<Playlist> playlists = app.store.playlists;
  scroll_area("playlists", [&] {
    if (screens.playlists_page_list) screens.playlists_page_list(app, playlists);
  });
}

void favorites_page(App& app, ImageLoader& images, const LibraryScreens& screens) {
  const std::string query = prepare_query(app.search);
  // Only the favourites of the active playlist; the chips appear only when there is at least one.
  std::vector<Saved> saved = saved_for_playlist(app.store.favorites, app.store.active);
  if (saved.empty()) {
    empty_state("\xE2\xAD\x90", "No favorites yet",
                "Click the star next to a channel, or right-click a movie or series, to save it here.");
    return;
  }
  if (screens.favorite_kind_chips) screens.favorite_kind_chips(app, saved);
  gap(12.0f);
  const ItemKind kind = app.favorites_filter;
  // Narrows `saved` in place to the chosen kind and the query, so the message below tells an empty
  // kind apart from a search with no match.
  filter_saved_by_kind(saved, kind, query);
  if (saved.empty()) {
    const std::string title = "No favorite " + std::string(kind_display_name_lower(kind));
    empty_state(kind_icon(kind), title,
                query.empty() ? "Items you star will show up here." : "Nothing matches your search.");
    return;
  }
  if (kind == ItemKind::Live) {
    std::optional<std::pair<Item, ItemAction>> chosen;
    scroll_area("favorite-channels", [&] {
      if (screens.favorite_channel_rows) screens.favorite_channel_rows(saved, images, chosen);
    });
    if (!chosen) return;
    // Selecting a channel opens it in live TV; every other action goes to `item_action`.
    if (chosen->second == ItemAction::Select) {
      if (screens.show_in_live_tv) screens.show_in_live_tv(app, chosen->first);
    } else if (screens.item_action) {
      screens.item_action(app, chosen->first, chosen->second, true);
    }
    return;
  }
  std::optional<Item> opened;
  scroll_area("favorite-posters", [&] {
    if (screens.favorite_poster_grid) screens.favorite_poster_grid(saved, images, opened);
  });
  // A poster that was opened starts fetching that item's details.
  if (opened) app.fetch_item_details(*opened);
}

void recent_page(App& app, ImageLoader& images, const LibraryScreens& screens) {
  const std::string query = prepare_query(app.search);
  std::vector<std::pair<size_t, Saved>> entries;
  size_t cursor = 0;
  // Each call moves `cursor` past the next match and yields it with its index in
  // `app.store.recent`; the loop stops at the first empty result.
  while (auto next = saved_search_next(app.store.recent, app.store.active, query, cursor))
    entries.push_back(std::move(*next));
  if (entries.empty()) {
    empty_state("\xF0\x9F\x95\x98", "Nothing watched yet", "Channels, movies and episodes you play will show up here.");
    mark_item("history-empty");
    return;
  }
  if (screens.history_header) screens.history_header(app, entries);
  gap(8.0f);
  std::optional<size_t> remove;
  std::optional<Saved> play;
  scroll_area("history", [&] {
    if (screens.history_rows) screens.history_rows(entries, images, remove, play);
  });
  // The index is checked against the current size before erasing, and the library is saved only
  // when an entry was actually removed.
  if (remove && *remove < app.store.recent.size()) {
    app.store.recent.erase(app.store.recent.begin() + static_cast<std::ptrdiff_t>(*remove));
    app.save_library();
  }
  if (play) app.play_item(play->item, play->subtitle);
}

// Empty when no playlist is active or the active id names none in the store.
std::string active_playlist_name(const App& app) {
  if (!app.store.active) return {};
  const Playlist* active = app.store.find_playlist(*app.store.active);
  return active ? active->name : std::string();
}

}  // namespace

// The order of the checks matters: Playlists and Settings show even with no playlists, Favorites
// and Recent need playlists but no catalogue, and Browse, Search and Home need both.
CentralContent central_content(const App& app) {
  switch (app.screen.kind) {
    case Screen::Kind::Playlists: return CentralContent::Playlists;
    case Screen::Kind::Settings: return CentralContent::Settings;
    default: break;
  }
  if (app.store.playlists.empty()) return CentralContent::Welcome;
  if (app.screen.kind == Screen::Kind::Favorites) return CentralContent::Favorites;
  if (app.screen.kind == Screen::Kind::Recent) return CentralContent::Recent;
  if (!app.catalog) return CentralContent::NoCatalog;
  if (app.screen.kind == Screen::Kind::Browse) return CentralContent::Browse;
  return search_is_blank(app) ? CentralContent::Home : CentralContent::Search;
}

void central_panel(App& app, ImageLoader& images, const LibraryScreens& screens) {
  gap(12.0f);
  // The page draws from its own reference: a catalogue arriving meanwhile
  // replaces the App's without pulling this one away.
  const std::shared_ptr<const Catalog> catalog = app.catalog;
  switch (central_content(app)) {
    case CentralContent::Playlists: playlists_page(app, screens); break;
    case CentralContent::Settings:
      scroll_area("settings", [&] {
        if (screens.settings_page) screens.settings_page(app);
      });
      break;
    case CentralContent::Welcome:
      scroll_area("welcome", [&] {
        if (screens.welcome_page) screens.welcome_page(app);
      });
      break;
    case CentralContent::Favorites: favorites_page(app, images, screens); break;
    case CentralContent::Recent: recent_page(app, images, screens); break;
    case CentralContent::NoCatalog:
      if (screens.no_catalog_page) screens.no_catalog_page(app, active_playlist_name(app));
      break;
    case CentralContent::Search:
      // Not null here: `central_content` returns Search, Home or Browse only when `app.catalog` is
      // set, and `catalog` was copied from it just before.
      if (screens.search_page) screens.search_page(app, *catalog);
      break;
    case CentralContent::Home:
      if (screens.home_page) screens.home_page(app, *catalog);
      break;
    case CentralContent::Browse:
      if (screens.browse_screen) screens.browse_screen(app, *catalog, app.screen.browse);
      break;
  }
}

}  // namespace kerno
