#pragma once
// What Home, the search results, the history and the details window show,
// worked out without a window so the rules are tested on their own.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "model/records.hpp"
#include "xtream/details.hpp"

namespace kerno {


inline constexpr size_t kSearchChannelRows = 6;
inline constexpr size_t kSearchPosterCards = 20;

struct SearchSection {
  ItemKind kind = ItemKind::Live;
  std::string title;  // "Live TV  ·  1,234"
  size_t total = 0;
  ItemList matches;   // every match, in provider order
  size_t shown = 0;   // how many of them the page draws
};

// The trimmed query as typed (not lower-cased); empty when only spaces.
std::string_view search_query(const App& app);
std::vector<SearchSection> search_sections(const App& app, const Catalog& catalog);
std::string search_nothing_title(std::string_view query);
// The kind's page shows all its categories, with the search kept.
void search_see_all(App& app, ItemKind kind);

// Empty without an active playlist.
std::set<std::string, std::less<>> favorite_keys(const Store& store);
bool is_favorite(const Store& store, const Item& item);


// Entries of other playlists stay; a failed save has its own notice.
void clear_history(App& app);


// "Good morning" from 05:00 to 11:59:59, "Good afternoon" to 17:59:59, else "Good evening".
std::string_view greeting(int hour);
// Within 8 days of the end or after it; Unix seconds. Out-of-range times cannot overflow.
std::optional<std::string> account_notice_text(int64_t expires, int64_t now);
std::string stat_card_label(ItemKind kind, const Section& section);
inline constexpr size_t kHomeCategoryButtons = 30;
std::vector<std::pair<std::string, uint64_t>> top_live_categories(const Section& live);
std::string top_rated_title(ItemKind kind, const Item& first);
enum class SavedCardEffect : uint8_t { Play, Details };
SavedCardEffect saved_card_effect(const Item& item);
std::string_view saved_card_subtitle(const Saved& entry);
void open_live_category(App& app, const std::string& group);


std::string player_ready_text(bool builtin_loaded, PlayerChoice choice, std::string_view name);
struct PlayerCheck {
  std::string text;
  ToastKind kind = ToastKind::Info;
};
PlayerCheck player_check_notice(const DetectedPlayers& players);


// Margins of 26 px keep the whole details window inside the program's window;
// the body grows no taller than its height while the episode list can shrink.
inline constexpr float kDetailsMargin = 26.0f;
float details_body_width(float screen_width);
float details_body_height(float screen_height);
// A series' top row leaves room for the season tabs (32 px, plus `scrollbar`
// and 4 px) and four episode rows, with `spacing` after each item.
inline constexpr float kEpisodeRowHeight = 50.0f;
inline constexpr int kEpisodeRowsShown = 4;
float details_top_height(float body_height, float spacing, float scrollbar);
// 200 × 300 px, or smaller (2 : 3) when the top row is lower, never under 120 px high.
float details_poster_height(float top_height);
// The chosen season when it exists, else the first; none without seasons.
std::optional<uint32_t> shown_season(uint32_t chosen, const std::vector<Season>& seasons);
std::string season_label(uint32_t number);
std::string season_tab_text(const Season& season);
std::string episode_title(const Episode& episode);
Item episode_item(const Item& series, const Episode& episode);
std::string episode_subtitle(const Episode& episode);

}  // namespace kerno
