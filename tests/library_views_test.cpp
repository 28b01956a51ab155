// The rules of the search results, the details window, the Home page and
// the player card, without a window.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "app/library_views.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/two_playlist_app.hpp"

namespace kerno {
namespace {

// Builds a test Item from a kind, a name and an optional key and rating; an empty key falls back
// to the name, so the tests below can find favourites and matches by name alone.
Item item(ItemKind kind, std::string name, std::string key = {}, std::string rating = {}) {
  ItemFields fields;
  fields.kind = kind;
  // The key is read from name before the next line moves name away; swapping these two lines would
  // copy the key from a moved-from string.
  fields.key = key.empty() ? name : key;
  fields.name = std::move(name);
  fields.rating = std::move(rating);
  return make_item(fields);
}

// The fixture joins gtest's Test with TwoPlaylistApp, which supplies the app and the dir used
// below; as the favourites test shows, playlist 1 starts as the active one.
struct LibraryViews : ::testing::Test, testing::TwoPlaylistApp {};

// --- search results ---------------------------------------------------------

TEST_F(LibraryViews, SearchSectionsCountEveryMatchAndDrawAFew) {
  Catalog catalog;
  // 1234 matching channels make the title print a grouped count, 1,234, and prove the section
  // draws only a handful of them.
  for (int i = 0; i < 1234; ++i) catalog.live.items.push_back(item(ItemKind::Live, "News " + std::to_string(i)));
  // Sport does not contain news, so the Live count stays 1234 rather than 1235.
  catalog.live.items.push_back(item(ItemKind::Live, "Sport"));
  for (int i = 0; i < 25; ++i) catalog.movies.items.push_back(item(ItemKind::Movie, "The news film " + std::to_string(i)));
  catalog.series.items.push_back(item(ItemKind::Series, "Other"));
  // Capitals and surrounding spaces in the query: the second search below, plain news, must give
  // the very same match list.
  app->search = "  NEWS ";

  const std::vector<SearchSection> sections = search_sections(*app, catalog);
  ASSERT_EQ(sections.size(), 2u);  // no Series header without matches
  EXPECT_EQ(sections[0].kind, ItemKind::Live);
  EXPECT_EQ(sections[0].title, "Live TV  \xC2\xB7  1,234");
  // Live draws 6 of its matches while Movies draws 20 of its 25, so the number drawn depends on
  // the kind.
  EXPECT_EQ(sections[0].shown, 6u);
  EXPECT_EQ((*sections[0].matches)[0], 0u);  // provider order
  EXPECT_EQ(sections[1].title, "Movies  \xC2\xB7  25");
  EXPECT_EQ(sections[1].shown, 20u);

  app->search = "news";
  const std::vector<SearchSection> lower = search_sections(*app, catalog);
  ASSERT_EQ(lower.size(), 2u);
  // The match lists themselves are compared, not just their sizes.
  EXPECT_EQ(*lower[0].matches, *sections[0].matches);
}

// Each keystroke extends the previous text, so section_items may start from the list it kept for
// the shorter query; the result is then compared with a list built from scratch.
TEST_F(LibraryViews, TypingNarrowsTheEarlierMatchesToTheSameResults) {
  Catalog catalog;
  for (int i = 0; i < 300; ++i) {
    // Names cycle through News, Nature and Sport by i % 3. Only News names with a number starting
    // 12 match news 12: 12, 120, 123, 126 and 129, since 112 and 212 carry other prefixes.
    const std::string name = (i % 3 == 0 ? "News " : i % 3 == 1 ? "Nature " : "Sport ") + std::to_string(i);
    catalog.movies.items.push_back(item(ItemKind::Movie, name));
  }
  std::vector<ItemIndex> typed;
  for (const char* text : {"n", "ne", "new", "news", "news 1", "news 12"}) {
    app->search = text;
    const ItemList list = app->section_items(catalog, ItemKind::Movie, CategoryScope::All);
    typed = *list;
  }
  // Drops every kept list, so the next call must filter all 300 items again.
  app->forget_item_lists();
  EXPECT_EQ(typed, *app->section_items(catalog, ItemKind::Movie, CategoryScope::All));
  EXPECT_EQ(typed, (std::vector<ItemIndex>{12, 120, 123, 126, 129}));

  // Another category's list is no start for this one.
  app->section_view(ItemKind::Movie).category = "none";
  // news 120 matches item 120 under All, yet the Chosen scope with the category none still gives
  // nothing.
  app->search = "news 120";
  EXPECT_TRUE(app->section_items(catalog, ItemKind::Movie, CategoryScope::Chosen)->empty());

  // However long the user types, the lists kept stay few.
  for (int i = 0; i < 200; ++i) {
    // Each query starts with q, none extending another, so a list would be kept for every one of
    // the 200 if nothing bounded them.
    app->search = "q" + std::to_string(i);
    app->section_items(catalog, ItemKind::Movie, CategoryScope::All);
  }
  EXPECT_LE(app->remembered_item_lists(), App::kMaxItemLists);
}

// Matching lowers non-ASCII letters too: the capitalised name is found by the lower-case query.
// The unrelated series gives no section, leaving exactly one.
TEST_F(LibraryViews, SearchMatchesLowerCaseAsTheCatalogue) {
  Catalog catalog;
  catalog.movies.items.push_back(item(ItemKind::Movie, "ÄRGER IM PARADIES"));
  catalog.series.items.push_back(item(ItemKind::Series, "Unrelated"));
  app->search = "ärger";
  const std::vector<SearchSection> sections = search_sections(*app, catalog);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].kind, ItemKind::Movie);

  // The dotted capital I lowers to i and a combining dot, the same for the
  // query as for the catalogue's names.
  catalog.live.items.push_back(item(ItemKind::Live, "İSTANBUL HABER"));
  app->search = "İstanbul";
  const std::vector<SearchSection> dotted = search_sections(*app, catalog);
  ASSERT_EQ(dotted.size(), 1u);
  EXPECT_EQ(dotted[0].kind, ItemKind::Live);

  // No match at all gives no sections, not empty ones.
  app->search = "zzz";
  EXPECT_TRUE(search_sections(*app, catalog).empty());
  // The nothing-found title keeps the query as typed, spaces and capitals included.
  EXPECT_EQ(search_nothing_title(" Zzz "), "Nothing matches \xE2\x80\x9C Zzz \xE2\x80\x9D");
  app->search = "   ";
  // A query of only spaces trims to empty.
  EXPECT_EQ(search_query(*app), "");
}

// Seeing all of a kind clears its chosen category but keeps both the category filter and the
// search text, then switches to that kind's browse screen.
TEST_F(LibraryViews, SeeAllShowsEveryCategoryAndKeepsTheSearch) {
  app->section_view(ItemKind::Live).category = "News";
  app->section_view(ItemKind::Live).category_filter = "ne";
  app->search = "bbc";
  search_see_all(*app, ItemKind::Live);
  EXPECT_FALSE(app->section_view(ItemKind::Live).category);
  EXPECT_EQ(app->section_view(ItemKind::Live).category_filter, "ne");
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Live));
  EXPECT_EQ(app->search, "bbc");
}

TEST_F(LibraryViews, FavouriteKeysAreThoseOfTheActivePlaylist) {
  // One favourite per playlist; only playlist 1's key counts while it is active, and none count
  // once no playlist is active.
  app->store.favorites = {Saved{1, item(ItemKind::Live, "A"), 0, ""}, Saved{2, item(ItemKind::Live, "B"), 0, ""}};
  EXPECT_EQ(favorite_keys(app->store), (std::set<std::string, std::less<>>{"A"}));
  EXPECT_TRUE(is_favorite(app->store, item(ItemKind::Live, "A")));
  EXPECT_FALSE(is_favorite(app->store, item(ItemKind::Live, "B")));
  app->store.active.reset();
  EXPECT_TRUE(favorite_keys(app->store).empty());
}

// --- details window ---------------------------------------------------------

TEST(DetailsRules, BodyWidthAndSeasons) {
  // The body width at three window widths: 860 at 1920, 780 at 900, 520 at 600.
  EXPECT_EQ(details_body_width(1920), 860);
  EXPECT_EQ(details_body_width(900), 780);
  EXPECT_EQ(details_body_width(600), 520);

  // A series keeps 316 px (spacing and scroll bar 8) for its tabs and four
  // episode rows: at 960 x 600 the poster gives up height, at 1280 x 740 not.
  EXPECT_EQ(details_top_height(details_body_height(600), 8, 8), 164);
  EXPECT_EQ(details_poster_height(164), 164);
  EXPECT_EQ(details_top_height(details_body_height(740), 8, 8), 304);
  EXPECT_EQ(details_poster_height(304), 300);
  // A body of 200 px still leaves a 120-px poster, and a top of 304 px is held to a 300-px poster.
  EXPECT_EQ(details_poster_height(details_top_height(200, 8, 8)), 120);

  // Seasons 0, 1 and 3, season 1 with 12 episodes; season 0 is labelled Specials.
  const std::vector<Season> seasons = {Season{0, {}}, Season{1, std::vector<Episode>(12)}, Season{3, {}}};
  // A season that exists is shown as asked; a missing one falls back to the first in the list,
  // here season 0; with no seasons nothing is shown.
  EXPECT_EQ(shown_season(3, seasons), 3u);
  EXPECT_EQ(shown_season(2, seasons), 0u);  // not among them: the first season
  EXPECT_EQ(shown_season(1, {}), std::nullopt);
  EXPECT_EQ(season_tab_text(seasons[0]), "Specials  \xC2\xB7  0");
  EXPECT_EQ(season_tab_text(seasons[1]), "Season 1  \xC2\xB7  12");
}

// episode_item builds an Item for one episode: key from the episode id, kind Series, name as the
// series name plus a zero-padded season and episode code, address from the episode, and logo,
// group and series id from the series. The series plot is not carried over and no stream id is
// set.
TEST(DetailsRules, AnEpisodePlaysAsAnItemOfItsSeries) {
  ItemFields fields;
  fields.key = "series:9";
  fields.kind = ItemKind::Series;
  fields.name = "Show";
  fields.logo = "http://logo";
  fields.group = "Drama";
  fields.series_id = 9;
  fields.plot = "About";
  const Item series = make_item(fields);

  // Positional fields: id, season 2, episode 3, title, address, then two empty strings.
  Episode pilot{"e77", 2, 3, "Pilot", "http://x/77.mkv", "", ""};
  const Item played = episode_item(series, pilot);
  EXPECT_EQ(played.key(), "episode:e77");
  EXPECT_EQ(played.kind(), ItemKind::Series);
  EXPECT_EQ(played.name(), "Show \xC2\xB7 S02E03");
  EXPECT_EQ(played.url(), "http://x/77.mkv");
  EXPECT_EQ(played.logo(), "http://logo");
  EXPECT_EQ(played.group(), "Drama");
  EXPECT_EQ(played.series_id(), 9u);
  EXPECT_FALSE(played.stream_id());
  EXPECT_EQ(played.plot(), "");
  EXPECT_EQ(episode_subtitle(pilot), "Season 2 \xC2\xB7 Pilot");

  // Without a title the episode is named by its number, both alone and in the subtitle.
  Episode untitled{"e7", 1, 7, "", "u", "", ""};
  EXPECT_EQ(episode_title(untitled), "Episode 7");
  EXPECT_EQ(episode_subtitle(untitled), "Season 1 \xC2\xB7 Episode 7");
}

// --- Home page --------------------------------------------------------------

TEST(HomeRules, GreetingByTheHour) {
  // The boundaries: 5 through 11 is morning, 12 through 17 afternoon, and 18 through 4 evening,
  // wrapping past midnight.
  const std::pair<int, std::string_view> cases[] = {{4, "Good evening"},    {5, "Good morning"},
                                                    {11, "Good morning"},   {12, "Good afternoon"},
                                                    {17, "Good afternoon"}, {18, "Good evening"},
                                                    {0, "Good evening"},    {23, "Good evening"}};
  for (const auto& [hour, text] : cases) EXPECT_EQ(greeting(hour), text) << hour;
}

TEST(HomeRules, AccountNoticeBoundaries) {
  // 691,200 s is exactly 8 days. An expiry that far ahead shows no notice, one second less reads 7
  // days, exactly one day reads 1 day, anything under a day ahead, or two hours behind, reads
  // today, and a full day behind reads ended.
  const int64_t now = 1'800'000'000;
  EXPECT_EQ(account_notice_text(now + 691'200, now), std::nullopt);
  const auto seven = account_notice_text(now + 691'199, now);
  ASSERT_TRUE(seven);
  EXPECT_TRUE(seven->starts_with("Your provider account ends in 7 days  (")) << *seven;
  // The dereference relies on a notice being there for an expiry exactly one day ahead.
  EXPECT_TRUE(account_notice_text(now + 86'400, now)->starts_with("Your provider account ends in 1 day  ("));
  EXPECT_EQ(account_notice_text(now + 86'399, now), "Your provider account ends today.");
  EXPECT_EQ(account_notice_text(now - 7'200, now), "Your provider account ends today.");
  EXPECT_EQ(account_notice_text(now - 86'400, now), "Your provider account has ended.");
}

TEST(HomeRules, AnExpiryOutOfRangeNeitherOverflowsNorShowsADate) {
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
  constexpr int64_t highest = std::numeric_limits<int64_t>::max();
  // Extreme expiries: the lowest reads as ended and the highest shows nothing, even with a clock
  // before 1970, without overflowing the difference.
  EXPECT_EQ(account_notice_text(lowest, 1'800'000'000), "Your provider account has ended.");
  EXPECT_EQ(account_notice_text(highest, 1'800'000'000), std::nullopt);
  EXPECT_EQ(account_notice_text(highest, -2), std::nullopt);
  // A clock far past any calendar the provider could mean.
  EXPECT_EQ(account_notice_text(lowest + 100'000, lowest), "Your provider account ends in 1 day.");
}

// 40 groups whose counts cycle 0 to 4 by i % 5, plus one group with no count entry at all. The
// buttons stop at 30, order by count with ties kept in section order (G4 and then G9, both 4), and
// never include the uncounted group.
TEST(HomeRules, LiveCategoriesMostChannelsFirst) {
  Section live;
  for (int i = 0; i < 40; ++i) {
    live.groups.push_back("G" + std::to_string(i));
    live.counts.push_back(static_cast<uint64_t>(i % 5));
  }
  live.groups.push_back("No count");
  const auto buttons = top_live_categories(live);
  ASSERT_EQ(buttons.size(), 30u);
  EXPECT_EQ(buttons[0], (std::pair<std::string, uint64_t>{"G4", 4}));
  EXPECT_EQ(buttons[1].first, "G9");  // equal counts keep the section order
  for (const auto& button : buttons) EXPECT_NE(button.first, "No count");
  // The stat label uses plural words for zero categories and singular ones for one channel in one
  // category.
  EXPECT_EQ(stat_card_label(ItemKind::Series, Section{}), "series \xC2\xB7 0 categories");
  Section one_channel;
  one_channel.items.push_back(make_item(ItemFields{.key = "a", .kind = ItemKind::Live, .name = "A", .group = "G"}));
  one_channel.groups = {"G"};
  one_channel.counts = {1};
  EXPECT_EQ(stat_card_label(ItemKind::Live, one_channel), "channel \xC2\xB7 1 category");
}

// The rating is read strictly: only a positive finite decimal, surrounding spaces allowed, earns
// the Top rated title. Zero, negatives, nan, inf, Infinity, hex, a comma decimal and 1e60 all give
// the plain kind name.
TEST(HomeRules, TopRatedTitleReadsTheRatingStrictly) {
  const std::pair<std::string, std::string> cases[] = {{"7.5", "Top rated movies"}, {" 8 ", "Top rated movies"},
                                                       {"", "Movies"},              {"0", "Movies"},
                                                       {"-3", "Movies"},            {"nan", "Movies"},
                                                       {"inf", "Movies"},           {"Infinity", "Movies"},
                                                       {"0x10", "Movies"},          {"7,5", "Movies"},
                                                       {"1e60", "Movies"}};
  for (const auto& [rating, title] : cases)
    EXPECT_EQ(top_rated_title(ItemKind::Movie, item(ItemKind::Movie, "M", "m", rating)), title) << rating;
  EXPECT_EQ(top_rated_title(ItemKind::Series, item(ItemKind::Series, "S", "s", "9")), "Top rated series");
  EXPECT_EQ(top_rated_title(ItemKind::Series, item(ItemKind::Series, "S")), "Series");
}

// A live channel and an episode item, with an address and key episode:1, play at once; a movie and
// the series itself open their details instead.
TEST(HomeRules, SavedCardsPlayChannelsAndEpisodesAndOpenTheRest) {
  ItemFields episode{.key = "episode:1", .kind = ItemKind::Series, .name = "Show", .url = "http://e", .series_id = 4};
  ItemFields movie{.key = "movie:1", .kind = ItemKind::Movie, .name = "Film", .url = "http://m", .stream_id = 1};
  ItemFields series{.key = "series:4", .kind = ItemKind::Series, .name = "Show", .series_id = 4};
  EXPECT_EQ(saved_card_effect(item(ItemKind::Live, "C")), SavedCardEffect::Play);
  EXPECT_EQ(saved_card_effect(make_item(episode)), SavedCardEffect::Play);
  EXPECT_EQ(saved_card_effect(make_item(movie)), SavedCardEffect::Details);
  EXPECT_EQ(saved_card_effect(make_item(series)), SavedCardEffect::Details);
  // A saved entry without a subtitle shows its kind's name; one with a subtitle shows that text.
  EXPECT_EQ(saved_card_subtitle(Saved{1, make_item(movie), 0, ""}), "movie");
  EXPECT_EQ(saved_card_subtitle(Saved{1, make_item(episode), 0, "Season 1 \xC2\xB7 A"}), "Season 1 \xC2\xB7 A");
}

// Opening a category from Home sets it, asks the list to scroll to 0 and switches to Live TV,
// while the selected row stays 3.
TEST_F(LibraryViews, ALiveCategoryButtonOpensLiveTvAtItsTop) {
  app->section_view(ItemKind::Live).selected = 3;
  open_live_category(*app, "Sport");
  const SectionViewState& view = app->section_view(ItemKind::Live);
  EXPECT_EQ(view.category, "Sport");
  EXPECT_EQ(view.scroll_request, 0.0f);
  EXPECT_EQ(view.selected, 3u);
  EXPECT_EQ(app->screen, Screen::browse_of(ItemKind::Live));
}

// --- history and player card ------------------------------------------------

TEST_F(LibraryViews, ClearingTheHistorySaysSoOnlyOnceSaved) {
  // Recent entries from playlists 1 and 2; clearing removes only the active playlist 1's entry and
  // says so once.
  app->store.recent = {Saved{1, item(ItemKind::Live, "A"), 0, ""}, Saved{2, item(ItemKind::Live, "B"), 0, ""}};
  clear_history(*app);
  ASSERT_EQ(app->store.recent.size(), 1u);
  EXPECT_EQ(app->store.recent[0].playlist, 2u);
  ASSERT_EQ(app->toasts.size(), 1u);
  EXPECT_EQ(app->toasts[0].text, "History cleared");

  app->toasts.clear();
  app->store.recent.push_back(Saved{1, item(ItemKind::Live, "C"), 0, ""});
  // A data folder that is a file cannot hold the library.
  const std::filesystem::path blocker = dir.path() / "blocker";
  // The path becomes a plain file, so the library cannot be written below it.
  std::ofstream(blocker) << "x";
  ::setenv("TALVESK_DATA_DIR", blocker.c_str(), 1);
  clear_history(*app);
  ::setenv("TALVESK_DATA_DIR", dir.path().c_str(), 1);
  ASSERT_EQ(app->toasts.size(), 1u);
  // When saving fails the one toast is an error, not History cleared.
  EXPECT_EQ(app->toasts[0].kind, ToastKind::Error);
}

TEST(PlayerCard, Texts) {
  // With the built-in player ready, Auto and Builtin both give the in-app text; choosing VLC names
  // it instead, and with no built-in player Auto names the external player passed in.
  EXPECT_EQ(player_ready_text(true, PlayerChoice::Auto, "Kerno"),
            "Streams play right here in the app. No other player needed.");
  EXPECT_EQ(player_ready_text(true, PlayerChoice::Builtin, "Kerno"),
            "Streams play right here in the app. No other player needed.");
  EXPECT_EQ(player_ready_text(true, PlayerChoice::Vlc, "VLC"), "VLC is installed. Streams will open there.");
  EXPECT_EQ(player_ready_text(false, PlayerChoice::Auto, "mpv"), "mpv is installed. Streams will open there.");
  // Nothing detected gives an Info notice; a detected path in the second slot gives a Success
  // notice.
  EXPECT_EQ(player_check_notice(DetectedPlayers{}).text, "Still no player found");
  EXPECT_EQ(player_check_notice(DetectedPlayers{}).kind, ToastKind::Info);
  const PlayerCheck found = player_check_notice(DetectedPlayers{std::nullopt, std::filesystem::path("/usr/bin/mpv")});
  EXPECT_EQ(found.text, "Video player found");
  EXPECT_EQ(found.kind, ToastKind::Success);
}

}  // namespace
}  // namespace kerno
