/*
 * Carries out what a user does with a catalogue item: play it, toggle it as a favourite, copy its
 * link, or select it. Selecting either fetches the item's guide or jumps to the channel in Live
 * TV. show_in_live_tv clears the Live category and search, selects the channel, requests a scroll
 * and remembers it as clicked_channel. double_click_after_page_change then plays that channel
 * once. The remaining helpers answer whether an item is a favourite and what is on air.
 */
#include "app/item_actions.hpp"

#include <algorithm>
#include <utility>

#include "app/browse_rules.hpp"
#include "app/presentable.hpp"
#include "display/display.hpp"
#include "store/bookkeeping.hpp"
#include "util/test_report.hpp"

namespace kerno {

void toggle_favorite_with_notice(App& app, const Item& item) {
  // Without an active playlist there is nowhere to keep favourites, so nothing changes and no
  // toast appears.
  if (!app.store.active) return;
  const FavoriteToggle toggled = toggle_favorite(app.store, *app.store.active, item, app.env().clock->unix_seconds());
  // Unsaved, the change would be gone at the next start: that is the news.
  if (!app.report_save(toggled.saved)) return;
  const bool added = toggled.now_favorite;
  std::string text = (added ? "Added " : "Removed ") + quoted_name(item.name());
  text += added ? " to favorites" : " from favorites";
  app.push_toast(std::move(text), ToastKind::Info);
}

void copy_stream_link(App& app, const Item& item) {
  if (item.url().empty()) return;
  // Left in window_requests for the window to place on the clipboard. An item without a URL copies
  // nothing and shows no toast.
  app.window_requests.clipboard = std::string(item.url());
  app.push_toast("Stream link copied", ToastKind::Info);
}

void item_action(App& app, const Item& item, ItemAction action, bool open_in_live_tv) {
  switch (action) {
    case ItemAction::Play:
      if (test_report::active()) test_report::event("play " + presentable_text(item.key()));
      app.play_item(item, std::string());
      break;
    case ItemAction::ToggleFavorite: toggle_favorite_with_notice(app, item); break;
    case ItemAction::CopyLink: copy_stream_link(app, item); break;
    case ItemAction::Select:
      // open_in_live_tv decides: true jumps to Live TV, false only fetches the guide, and only
      // when the item has a stream id.
      if (open_in_live_tv) {
        show_in_live_tv(app, item);
      } else if (item.stream_id()) {
        app.fetch_epg(*item.stream_id());
      }
      break;
    case ItemAction::None: break;
  }
}

void show_in_live_tv(App& app, const Item& item) {
  const std::shared_ptr<const Catalog> shown = app.catalog;
  if (!shown) return;
  const std::vector<Item>& live = shown->live.items;
  // Matched by key, so an item reached from another page finds its channel. An item not among the
  // live channels leaves every view as it was.
  const auto found = std::find_if(live.begin(), live.end(), [&](const Item& channel) { return channel.key() == item.key(); });
  if (found == live.end()) return;
  const auto index = static_cast<size_t>(found - live.begin());

  SectionViewState& view = app.section_view(ItemKind::Live);
  // The category and the search are cleared before the list is built below, so neither filter
  // hides the chosen channel.
  view.category.reset();
  select_item(view, shown->live, index);
  app.search.clear();

  const ItemList list = app.section_items(*shown, ItemKind::Live, CategoryScope::Chosen);
  const auto position = std::find(list->begin(), list->end(), static_cast<ItemIndex>(index));
  // A scroll is requested only when the channel is in the list, placing its row kShownRowFromTop
  // below the list's top.
  if (position != list->end()) view.scroll_request = shown_row_offset(static_cast<size_t>(position - list->begin()));

  if (item.stream_id()) app.fetch_epg(*item.stream_id());
  app.screen = Screen::browse_of(ItemKind::Live);
  // Remembered so the second click of a double-click that changed the page can still play it.
  app.clicked_channel = item;
}

void double_click_after_page_change(App& app) {
  if (!app.clicked_channel) return;
  // Moved out and reset before playing, so one remembered click plays at most once.
  const Item channel = std::move(*app.clicked_channel);
  app.clicked_channel.reset();
  item_action(app, channel, ItemAction::Play, true);
}

bool is_favorite_of_active(const App& app, const Item& item) {
  return app.store.active && is_favorite(app.store, *app.store.active, item.key());
}

std::optional<std::string> now_playing_title(const App& app, std::optional<uint64_t> stream_id) {
  if (!stream_id) return std::nullopt;
  const auto found = app.epg.find(*stream_id);
  if (found == app.epg.end()) return std::nullopt;
  const auto* entries = std::get_if<std::vector<EpgEntry>>(&found->second.state);
  if (!entries) return std::nullopt;
  // The first entry on air by wall-clock time. A guide still loading or failed gives no title.
  const EpgEntry* on_air = on_air_entry(*entries, app.env().clock->unix_seconds());
  // An entry without a title names nothing.
  if (!on_air || on_air->title.empty()) return std::nullopt;
  return on_air->title;
}

}  // namespace kerno
