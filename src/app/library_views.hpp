#pragma once
// What Home, the search results, the history and the details window show,
// worked out without a window so the rules are tested on their own: the
// sections of the search results, the favourite keys, Home's greeting,
// account notice and category buttons, the player card's texts, the details
// window's measures, the season choice and the episode items.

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

// --- search results ---------------------------------------------------------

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
// The sections of the kinds with matches, in the order Live TV, Movies, Series.
std::vector<SearchSection> search_sections(const App& app, const Catalog& catalog);
std::string search_nothing_title(std::string_view query);
// "See all": the kind's page shows all its categories, with the search kept.
void search_see_all(App& app, ItemKind kind);

// Keys of the active playlist's favourites (empty without an active playlist).
std::set<std::string, std::less<>> favorite_keys(const Store& store);
bool is_favorite(const Store& store, const Item& item);

// --- favourites and history -------------------------------------------------

// Clears the active playlist's history (the entries of other playlists stay)
// and says so once it is saved; a failed save has its own notice.
void clear_history(App& app);

// --- home page ----------------------------------------------------------------

// "Good morning" from 05:00 to 11:59:59, "Good afternoon" to 17:59:59,
// "Good evening" otherwise.
std::string_view greeting(int hour);
// The subscription notice when the account ends within 8 days or has ended;
// `now` and `expires` in Unix seconds. Out-of-range times cannot overflow.
std::optional<std::string> account_notice_text(int64_t expires, int64_t now);
// "12,345 channels · 40 categories" style label of a count card.
std::string stat_card_label(ItemKind kind, const Section& section);
// The live categories with the most channels, most first, at most 30.
inline constexpr size_t kHomeCategoryButtons = 30;
std::vector<std::pair<std::string, uint64_t>> top_live_categories(const Section& live);
// The title of a top-rated row: rated by its first item or not.
std::string top_rated_title(ItemKind kind, const Item& first);
// What a click on a card of a saved entry does.
enum class SavedCardEffect : uint8_t { Play, Details };
SavedCardEffect saved_card_effect(const Item& item);
std::string_view saved_card_subtitle(const Saved& entry);
// A click on a live category button of Home opens Live TV on that category.
void open_live_category(App& app, const std::string& group);

// --- player availability -------------------------------------------------------

// The ready card's sentence: the built-in player, or the program by name.
std::string player_ready_text(bool builtin_loaded, PlayerChoice choice, std::string_view name);
struct PlayerCheck {
  std::string text;
  ToastKind kind = ToastKind::Info;
};
// The notice after looking for players again.
PlayerCheck player_check_notice(const DetectedPlayers& players);

// --- details window ---------------------------------------------------------

// The details window: a body of this width and height (it grows no taller
// than that while the episode list can shrink) inside margins of 26 px, so
// the whole window stays inside the program's window.
inline constexpr float kDetailsMargin = 26.0f;
float details_body_width(float screen_width);
float details_body_height(float screen_height);
// A series' window keeps room below its top row (poster and texts) for the
// season tabs and four episode rows of 50 px: the top row's height in a body
// `body_height` high, with the layout's `spacing` after each item and season
// tabs of 32 px plus a scroll bar of `scrollbar` px and 4 px.
inline constexpr float kEpisodeRowHeight = 50.0f;
inline constexpr int kEpisodeRowsShown = 4;
float details_top_height(float body_height, float spacing, float scrollbar);
// The poster: 200 × 300 px, or smaller (2 : 3) when the top row is lower,
// but never under 120 px high.
float details_poster_height(float top_height);
// The season whose episodes are listed: the chosen one when it exists, else
// the first; none without seasons.
std::optional<uint32_t> shown_season(uint32_t chosen, const std::vector<Season>& seasons);
std::string season_label(uint32_t number);
std::string season_tab_text(const Season& season);
std::string episode_title(const Episode& episode);
// What plays when an episode row is clicked, and its history subtitle.
Item episode_item(const Item& series, const Episode& episode);
std::string episode_subtitle(const Episode& episode);

}  // namespace kerno
