/*
 * Works out what Home, the search results, the history and the details window show, from the App,
 * its Store and the catalogue. Most functions take plain values or records and return text, counts
 * or sizes. A few change the App directly: search_see_all, clear_history and open_live_category.
 * Search sections take their matches from the App's cached lists, and favourites count only for
 * the active playlist. The details sizes form a chain: a body height gives the top row's height,
 * which gives the poster's height.
 */
#include "app/library_views.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/screen_texts.hpp"
#include "catalog/search.hpp"
#include "display/display.hpp"
#include "store/bookkeeping.hpp"
#include "text/text.hpp"

namespace kerno {

std::string_view search_query(const App& app) { return trim_unicode(app.search); }

std::vector<SearchSection> search_sections(const App& app, const Catalog& catalog) {
  std::vector<SearchSection> sections;
  // Sections come in the fixed order Live, Movie, Series, so an empty result means no kind
  // matched.
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    // The shell's list cache matches with the catalogue's own lower-cased
    // search names, and an unchanged query does not search again.
    ItemList matches = app.section_items(catalog, kind, CategoryScope::All);
    // A missing list and an empty one are both skipped, so no section ever has a total of 0.
    if (!matches || matches->empty()) continue;
    SearchSection section;
    section.kind = kind;
    section.total = matches->size();
    section.title = std::string(kind_display_name(kind)) + "  \xC2\xB7  " + format_count(section.total);
    // Only the drawn count is capped: 8 channel matches give total 8 and shown 6, while 12 movie
    // matches give 12 and 12.
    section.shown = std::min(section.total, kind == ItemKind::Live ? kSearchChannelRows : kSearchPosterCards);
    section.matches = std::move(matches);
    sections.push_back(std::move(section));
  }
  return sections;
}

std::string search_nothing_title(std::string_view query) {
  return "Nothing matches " + in_quotes(query);
}

void search_see_all(App& app, ItemKind kind) {
  // Dropping the category makes the page show every category, and app.search stays as typed.
  app.section_view(kind).category.reset();
  app.screen = Screen::browse_of(kind);
}

std::set<std::string, std::less<>> favorite_keys(const Store& store) {
  std::set<std::string, std::less<>> keys;
  if (!store.active) return keys;
  for (const Saved& saved : store.favorites)
    if (saved.playlist == *store.active) keys.emplace(saved.item.key());
  return keys;
}

bool is_favorite(const Store& store, const Item& item) {
  // With no active playlist the answer is false without any lookup.
  return store.active && is_favorite(store, *store.active, item.key());
}

void clear_history(App& app) {
  clear_saved_for_playlist(app.store.recent, app.store.active);
  // The toast waits on save_library's result, so a failed save never also reports the history as
  // cleared.
  if (app.save_library()) app.push_toast("History cleared", ToastKind::Info);
}

std::string_view greeting(int hour) {
  // Any hour outside 5 to 17, including negative values or 24, falls through to "Good evening".
  if (hour >= 5 && hour < 12) return "Good morning";
  if (hour >= 12 && hour < 18) return "Good afternoon";
  return "Good evening";
}

std::optional<std::string> account_notice_text(int64_t expires, int64_t now) {
  constexpr int64_t kDay = 86'400;
  constexpr int64_t kNoticeBefore = 8 * kDay;
  int64_t left = 0;
  // A provider's nonsense time saturates instead of wrapping round.
  if (__builtin_sub_overflow(expires, now, &left))
    left = expires < now ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  // At 8 days or more left there is no notice at all.
  if (left >= kNoticeBefore) return std::nullopt;
  // Division truncates toward zero, so an end one hour past (left = -3600) gives days 0 and "ends
  // today". Only a full day past reads "has ended". With left = 3 days plus 1 hour (262,800 s),
  // days is 3: "ends in 3 days".
  const int64_t days = left / kDay;
  const std::string account = "provider account";
  if (days < 0) return "Your " + account + " has ended.";
  if (days == 0) return "Your " + account + " ends today.";
  std::string text = "Your " + account + " ends in " + std::to_string(days) + (days == 1 ? " day" : " days");
  // Dates past the year 9999 are no dates a provider means.
  constexpr int64_t kLastDate = 253'402'300'799;
  // Negative times and times past the last date get no date in parentheses, and neither does an
  // empty format_date result.
  const std::string date = expires >= 0 && expires <= kLastDate ? format_date(expires) : std::string();
  if (!date.empty()) text += "  (" + date + ")";
  return text + ".";
}

std::string stat_card_label(ItemKind kind, const Section& section) {
  // The count stands above the label in large figures: the label's noun agrees with it.
  const bool one = section.items.size() == 1;
  // "series" serves for both one and many.
  std::string_view word = kind == ItemKind::Live    ? (one ? "channel" : "channels")
                          : kind == ItemKind::Movie ? (one ? "movie" : "movies")
                                                    : "series";
  return std::string(word) + " \xC2\xB7 " + counted(section.groups.size(), "category", "categories");
}

std::vector<std::pair<std::string, uint64_t>> top_live_categories(const Section& live) {
  std::vector<std::pair<std::string, uint64_t>> pairs;
  // The shorter of the two parallel vectors sets the count, so entries of the longer one without a
  // partner are dropped.
  const size_t count = std::min(live.groups.size(), live.counts.size());
  pairs.reserve(count);
  for (size_t i = 0; i < count; ++i) pairs.emplace_back(live.groups[i], live.counts[i]);
  // A stable sort keeps the catalogue's group order among equal counts. The list is then cut to
  // kHomeCategoryButtons entries.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (pairs.size() > kHomeCategoryButtons) pairs.resize(kHomeCategoryButtons);
  return pairs;
}

std::string top_rated_title(ItemKind kind, const Item& first) {
  // The catalogue's own reading, the same one that ordered the row.
  if (rating_key(first) > 0) return "Top rated " + std::string(kind_display_name_lower(kind));
  return std::string(kind_display_name(kind));
}

SavedCardEffect saved_card_effect(const Item& item) {
  // Channels play at once. Any item with both a URL and a series id also plays, such as those
  // built by episode_item. Movies and series without both open their details.
  if (item.kind() == ItemKind::Live) return SavedCardEffect::Play;
  if (!item.url().empty() && item.series_id()) return SavedCardEffect::Play;
  return SavedCardEffect::Details;
}

std::string_view saved_card_subtitle(const Saved& entry) {
  if (!entry.subtitle.empty()) return entry.subtitle;
  switch (entry.item.kind()) {
    case ItemKind::Live: return "channel";
    case ItemKind::Movie: return "movie";
    case ItemKind::Series: return "series";
  }
  // Reached only for a kind value outside the three cases.
  return "channel";
}

void open_live_category(App& app, const std::string& group) {
  SectionViewState& view = app.section_view(ItemKind::Live);
  view.category = group;
  // The newly chosen category's list is asked to scroll back to offset 0.
  view.scroll_request = 0.0f;
  app.screen = Screen::browse_of(ItemKind::Live);
}

std::string player_ready_text(bool builtin_loaded, PlayerChoice choice, std::string_view name) {
  // The built-in player is named only when it loaded and the choice allows it. Otherwise the text
  // names the program given in `name`.
  if (builtin_loaded && (choice == PlayerChoice::Auto || choice == PlayerChoice::Builtin))
    return "Streams play right here in the app. No other player needed.";
  return std::string(name) + " is installed. Streams will open there.";
}

PlayerCheck player_check_notice(const DetectedPlayers& players) {
  // Either player counts as found.
  if (players.vlc || players.mpv) return {"Video player found", ToastKind::Success};
  return {"Still no player found", ToastKind::Info};
}

// A 1280 px screen gives 1160, capped at 860; a 600 px screen gives 480, raised to 520.
float details_body_width(float screen_width) { return std::clamp(screen_width - 120.0f, 520.0f, 860.0f); }

float details_body_height(float screen_height) { return std::max(screen_height - 120.0f, 0.0f); }

float details_top_height(float body_height, float spacing, float scrollbar) {
  // 16 px, the tabs, 8 px, the rows: what the series part takes below the top row.
  const float tabs = 32.0f + scrollbar + 4.0f;
  // With spacing 8 and scrollbar 10, tabs is 46 and below is 8 + 16 + 46 + 8 + 8 + 4 × 58 = 318. A
  // 700 px body then leaves a top row of 382.
  const float below = spacing + 16.0f + tabs + spacing + 8.0f + kEpisodeRowsShown * (kEpisodeRowHeight + spacing);
  return std::max(body_height - below, 0.0f);
}

// The 382 px top row from before gives a poster 300 px high.
float details_poster_height(float top_height) { return std::clamp(top_height, 120.0f, 300.0f); }

std::optional<uint32_t> shown_season(uint32_t chosen, const std::vector<Season>& seasons) {
  if (seasons.empty()) return std::nullopt;
  for (const Season& season : seasons)
    if (season.number == chosen) return chosen;
  return seasons.front().number;
}

std::string season_label(uint32_t number) { return number == 0 ? "Specials" : "Season " + std::to_string(number); }

std::string season_tab_text(const Season& season) {
  return season_label(season.number) + "  \xC2\xB7  " + std::to_string(season.episodes.size());
}

std::string episode_title(const Episode& episode) {
  return episode.title.empty() ? "Episode " + std::to_string(episode.episode_num) : episode.title;
}

Item episode_item(const Item& series, const Episode& episode) {
  ItemFields fields;
  // The key rests on the episode id alone, so the same episode always gets the same key.
  fields.key = "episode:" + episode.id;
  fields.kind = ItemKind::Series;
  char code[32];
  // %02u pads to two digits: season 1, episode 5 gives S01E05, and episode 123 gives E123. Even
  // two ten-digit numbers fit in the 32-byte buffer.
  std::snprintf(code, sizeof code, "S%02uE%02u", static_cast<unsigned>(episode.season),
                static_cast<unsigned>(episode.episode_num));
  fields.name = std::string(series.name()) + " \xC2\xB7 " + code;
  fields.logo = std::string(series.logo());
  fields.group = std::string(series.group());
  fields.url = episode.url;
  // Carrying the series' id together with the episode's URL makes saved_card_effect choose Play
  // for this item.
  fields.series_id = series.series_id();
  return make_item(std::move(fields));
}

std::string episode_subtitle(const Episode& episode) {
  return "Season " + std::to_string(episode.season) + " \xC2\xB7 " + episode_title(episode);
}


}  // namespace kerno
