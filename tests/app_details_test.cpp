/*
 * Tests how App fetches and caches item details and guide listings, how it remembers filtered item
 * lists, how it keeps and expires notices, and how detail_meta_text builds the detail texts. A
 * fetch queues a job in the harness's fake job list, and nothing changes until the test runs,
 * fails or drops that job. Job results come back as messages, and the caches only change when
 * drain_messages handles them. The vod_info, series_info and epg caches go from DetailLoading to a
 * result or a DetailFailed. The fake clock's instant and unix time stand in for "now" throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/app.hpp"
#include "app/detail_text.hpp"
#include "net/http.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/fake_provider.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using testing::AppHarness;

// An active Xtream playlist (no server behind it: jobs are only queued).
struct AppDetails : ::testing::Test {
  // Declared before the harness and the app so the data directory outlives both, since members are
  // destroyed in reverse order.
  testing::TempDataDir dir;
  AppHarness harness;
  std::unique_ptr<App> app;

  // Every test starts from a store holding just this one Xtream playlist with id 1.
  void SetUp() override { start(testing::xtream_playlist(1, "http://127.0.0.1:9")); }
  // Replaces the whole App with one built from a fresh store holding only this playlist, while the
  // same harness and its fakes stay in place.
  void start(Playlist playlist) {
    Store store;
    store.playlists = {std::move(playlist)};
    app = harness.start(store);
  }
};

// Every call with the same id builds an equal Item, so a later film can be compared with the one
// shown in details.
Item movie(uint64_t stream_id) {
  return make_item({.kind = ItemKind::Movie, .name = "Film", .stream_id = stream_id});
}

TEST_F(AppDetails, DetailsAreRequestedOnceUnlessTheyFailed) {
  Item series = make_item({.kind = ItemKind::Series, .series_id = 9});
  Item channel = make_item({.kind = ItemKind::Live, .stream_id = 3});

  app->fetch_item_details(movie(5));
  app->selected_season = 2;
  app->fetch_item_details(movie(5));
  // The second call finds DetailLoading for stream 5 and queues nothing more, yet it still resets
  // the season choice to 0.
  EXPECT_EQ(harness.jobs->count(JobKind::VodInfo), 1u);
  EXPECT_EQ(app->selected_season, 0u);
  EXPECT_EQ(app->details_item, movie(5));
  EXPECT_TRUE(std::holds_alternative<DetailLoading>(app->vod_info[5]));

  app->fetch_item_details(series);
  EXPECT_EQ(harness.jobs->count(JobKind::SeriesInfo), 1u);
  app->fetch_item_details(channel);
  EXPECT_EQ(app->details_item, channel);
  // One VodInfo job and one SeriesInfo job: the live channel queues no job but still becomes the
  // item shown in details.
  EXPECT_EQ(harness.jobs->jobs.size(), 2u);

  // A failure shows until the item is opened again, which asks again.
  harness.jobs->fail(JobKind::SeriesInfo);
  // fail() only posts the failure as a message, so the cache keeps DetailLoading until the
  // messages are drained.
  app->drain_messages();
  EXPECT_EQ(std::get<DetailFailed>(app->series_info[9]).message, "Couldn't load the details. Try again later.");
  app->fetch_item_details(series);
  EXPECT_EQ(harness.jobs->count(JobKind::SeriesInfo), 1u);
  // Opening the series again replaces the failure with DetailLoading and leaves one SeriesInfo job
  // queued.
  EXPECT_TRUE(std::holds_alternative<DetailLoading>(app->series_info[9]));
  // Loaded details stay: opening the film again asks for nothing.
  harness.jobs->drop(JobKind::VodInfo);
  // The queued job is dropped and its answer is sent by hand, with the numbers of the test
  // playlist (1) and the film's stream (5), so it lands in vod_info[5].
  app->sender().send(msg::VodInfoLoaded{VodInfo{.plot = "Loaded"}, 1, 5});
  app->drain_messages();
  app->fetch_item_details(movie(5));
  EXPECT_EQ(harness.jobs->count(JobKind::VodInfo), 0u);
  EXPECT_EQ(std::get<VodInfo>(app->vod_info[5]).plot, "Loaded");
  // Another playlist empties the caches.
  app->select_playlist(1, LoadFrom::CacheFirst);
  EXPECT_TRUE(app->series_info.empty());
  EXPECT_TRUE(app->vod_info.empty());
}

TEST_F(AppDetails, DetailJobsFetchFromTheProvider) {
  // Networking is set up before the fake HTTP provider is asked anything.
  net_global_init();
  testing::FakeProvider provider;
  // The provider answers the get_vod_info action with this JSON; only info.plot is checked
  // afterwards.
  provider.set_action("get_vod_info", testing::json_answer(R"({"info":{"plot":"From the server","genre":"Drama"}})"));
  start(testing::xtream_playlist(1, provider.base()));
  app->fetch_item_details(movie(5));
  // Running the job makes a real request to the provider, and the result arrives as a message for
  // drain_messages.
  harness.jobs->run(JobKind::VodInfo);
  app->drain_messages();
  ASSERT_TRUE(std::holds_alternative<VodInfo>(app->vod_info[5]));
  EXPECT_EQ(std::get<VodInfo>(app->vod_info[5]).plot, "From the server");
}

TEST_F(AppDetails, NoDetailsOrGuideWithoutAnXtreamServer) {
  // An M3U link with no Xtream login: neither details nor guide can be asked for, but the item
  // still opens in details.
  start(testing::link_playlist(1, "http://127.0.0.1:9/list.m3u"));
  app->fetch_item_details(movie(5));
  app->fetch_epg(3);
  EXPECT_TRUE(harness.jobs->jobs.empty());
  EXPECT_TRUE(app->vod_info.empty());
  EXPECT_TRUE(app->epg.empty());
  EXPECT_TRUE(app->details_item);

  // A link to an Xtream Codes server has one.
  start(testing::link_playlist(1, "http://127.0.0.1:9/get.php?username=u&password=p"));
  ASSERT_TRUE(app->current_xtream_account());
  // The account's server is the link's scheme, host and port; the get.php path and its query are
  // not part of it.
  EXPECT_EQ(app->current_xtream_account()->server, "http://127.0.0.1:9");
  app->fetch_epg(3);
  EXPECT_EQ(harness.jobs->count(JobKind::Guide), 1u);
}

TEST_F(AppDetails, GuideFreshnessRule) {
  // Listing start and end times are unix seconds from the fake clock, and fetched stamps use its
  // instant.
  const int64_t now = harness.clock->unix;
  using Listings = std::vector<EpgEntry>;
  struct Case {
    const char* name;
    std::variant<DetailLoading, Listings, DetailFailed> state;
    int age_seconds;
    bool fetches;
  };
  // Listings give title, description, start and end. Loading never fetches again. Listings, empty
  // results and failures fetch once they are 300 s old, and listings also fetch when the first one
  // has ended (end equal to now). A fetch time in the future counts as fresh.
  const Case cases[] = {
      {"in flight, however long", DetailLoading{}, 10'000, false},
      {"299 s old, first listing still on", Listings{{"A", "", now - 10, now + 60}}, 299, false},
      {"300 s old", Listings{{"A", "", now - 10, now + 60}}, 300, true},
      {"fresh, first listing ended", Listings{{"A", "", now - 100, now}}, 10, true},
      {"fresh, empty", Listings{}, 10, false},
      {"empty, 300 s old", Listings{}, 300, true},
      {"failed 299 s ago", DetailFailed{"x"}, 299, false},
      {"failed 300 s ago", DetailFailed{"x"}, 300, true},
      {"fetched in the future", DetailFailed{"x"}, -50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the jobs lets each case count only the Guide job it caused.
    harness.jobs->jobs.clear();
    // The fetched instant is set back by age_seconds, so a negative age puts it in the future.
    app->epg[3] = EpgState{c.state, harness.clock->instant - std::chrono::seconds(c.age_seconds)};
    app->fetch_epg(3);
    EXPECT_EQ(harness.jobs->count(JobKind::Guide), c.fetches ? 1u : 0u);
    if (c.fetches) {
      EXPECT_TRUE(std::holds_alternative<DetailLoading>(app->epg[3].state));
      // A new fetch stamps the entry with the current instant, which restarts its 300 s.
      EXPECT_EQ(app->epg[3].fetched, harness.clock->instant);
    }
  }
}

TEST_F(AppDetails, RememberedItemLists) {
  // A catalogue whose live section has 30 items, installed as the shown catalogue.
  auto shown = std::make_shared<const Catalog>(testing::sample_catalog(30, 0, 0));
  app->catalog = shown;
  // The generation goes up together with the new catalogue pointer, as it does when the app
  // installs a catalogue.
  ++app->catalog_generation;

  ItemList all = app->section_items(*shown, ItemKind::Live, CategoryScope::Chosen);
  EXPECT_EQ(all->size(), 30u);
  EXPECT_EQ(app->section_items(*shown, ItemKind::Live, CategoryScope::Chosen), all);  // the same shared list

  app->search = "  CHANNEL 1 ";
  ItemList searched = app->section_items(*shown, ItemKind::Live, CategoryScope::Chosen);
  // Case and surrounding spaces don't count in a search, so both spellings get the one remembered
  // list.
  app->search = "channel 1";
  EXPECT_EQ(app->section_items(*shown, ItemKind::Live, CategoryScope::Chosen), searched);
  EXPECT_EQ(searched->size(), 11u);  // 1 and 10-19

  app->section_view(ItemKind::Live).category = "G1";
  ItemList narrowed = app->section_items(*shown, ItemKind::Live, CategoryScope::Chosen);
  for (ItemIndex index : *narrowed) EXPECT_EQ(shown->live.items[index].group(), "G1");
  // With CategoryScope::All the lists are compared by their contents, and they match the search
  // without the category.
  EXPECT_EQ(*app->section_items(*shown, ItemKind::Live, CategoryScope::All), *searched);  // the category is ignored

  app->search.clear();

  // A new catalogue: new lists, and the old ones are let go.
  const size_t before = app->remembered_item_lists();
  // At least three lists are remembered: the whole section, the search and the search narrowed to
  // G1.
  EXPECT_GT(before, 2u);
  // The message carries the current load's number, so it is taken as the answer to that load and
  // installs a four-item catalogue.
  app->sender().send(msg::PlaylistLoaded{testing::sample_catalog(4, 0, 0), 1, false, false, app->loading->load_number});
  app->drain_messages();
  ItemList fresh = app->section_items(*app->catalog, ItemKind::Live, CategoryScope::Chosen);
  // Only the list just asked for is remembered once the old catalogue is gone.
  EXPECT_EQ(app->remembered_item_lists(), 1u);
  EXPECT_NE(fresh, narrowed);
}

// push_toast keeps at most four notices, dropping the oldest, and stamps each with gui_time.
// Pushing five leaves n1 to n4.
TEST(AppNotices, AtMostFourAndEachForItsTime) {
  testing::TempDataDir dir;
  AppHarness harness;
  auto app = harness.make_app();
  app->gui_time = 10.0;
  for (int i = 0; i < 5; ++i) app->push_toast("n" + std::to_string(i), ToastKind::Info);
  ASSERT_EQ(app->toasts.size(), 4u);
  EXPECT_EQ(app->toasts.front().text, "n1");
  EXPECT_EQ(app->toasts.front().created, 10.0);

  app->toasts.clear();
  app->push_toast("info", ToastKind::Info);
  app->push_toast("error", ToastKind::Error);
  struct Case {
    double now;
    size_t left;
  };
  // Both were made at 10.0: the info notice goes at 13.5 (3.5 s) and the error at 17.0 (7 s), each
  // one exactly on its time.
  for (Case c : {Case{13.49, 2}, Case{13.5, 1}, Case{16.99, 1}, Case{17.0, 0}}) {
    // A copy for each case, so every case starts from the same two notices.
    std::vector<Toast> toasts = app->toasts;
    expire_toasts(toasts, c.now);
    EXPECT_EQ(toasts.size(), c.left) << c.now;
  }
  // A NaN creation time compares false with everything, yet expire_toasts removes the notice
  // rather than keeping it forever.
  std::vector<Toast> odd = {Toast{"nan", std::nan(""), ToastKind::Error}};
  expire_toasts(odd, 11.0);
  EXPECT_TRUE(odd.empty());
}

TEST(AppNotices, ANoticeThatWaitsToBeDismissedOutlivesTheOthers) {
  testing::TempDataDir dir;
  AppHarness harness;
  auto app = harness.make_app();
  app->toasts.clear();
  app->gui_time = 10.0;
  app->push_toast("timed", ToastKind::Info);
  app->push_toast("lasting", ToastKind::Error, ToastLife::UntilDismissed);
  // Four newer notices push out the timed ones, never the lasting one.
  for (int i = 0; i < 4; ++i) app->push_toast("n" + std::to_string(i), ToastKind::Info);
  const auto texts = [&] {
    std::vector<std::string> shown;
    for (const Toast& toast : app->toasts) shown.push_back(toast.text);
    return shown;
  };
  // Six were pushed into four places: "timed" and "n0", the oldest timed ones, went, and "lasting"
  // stayed.
  EXPECT_EQ(texts(), (std::vector<std::string>{"lasting", "n1", "n2", "n3"}));
  app->begin_frame(10.0, ShortcutKeys{});
  // end_frame gives the wait until the next frame; while timed notices remain it is at most 250
  // ms.
  EXPECT_LE(app->end_frame(10.0), std::chrono::milliseconds(250));  // the timed ones go on time
  // An hour later only it is left, and it asks for no frames of its own.
  app->begin_frame(3610.0, ShortcutKeys{});
  // With only the lasting notice left, the wait is longer than 250 ms, because nothing has to
  // expire.
  EXPECT_GT(app->end_frame(3610.0), std::chrono::milliseconds(250));
  EXPECT_EQ(texts(), std::vector<std::string>{"lasting"});
  // With every place taken by lasting notices, the oldest gives way.
  for (int i = 0; i < 4; ++i) app->push_toast("l" + std::to_string(i), ToastKind::Error, ToastLife::UntilDismissed);
  // "lasting" was the oldest of five lasting notices, so it is the one that went.
  EXPECT_EQ(texts(), (std::vector<std::string>{"l0", "l1", "l2", "l3"}));
  // Index 1 is l1; index 7 is past the end and is ignored.
  app->dismiss_toast(1);
  app->dismiss_toast(7);  // no such notice
  EXPECT_EQ(texts(), (std::vector<std::string>{"l0", "l2", "l3"}));
}

// Each case is an item, optional movie or series details, and the expected plot, meta line,
// credits line and poster. Item ratings are trimmed and rounded to one decimal, so " 8.05 " shows
// as ★ 8.1. Zero, inf, N/A, 1e60 and 0x7 give no rating, and a usable details rating takes the
// place of an unusable item rating. The year is taken from a four-digit release date: "2019-05-01"
// gives 2019, while "201" gives no year. The item's group always comes last.
TEST(AppDetailText, MetaCreditsAndPoster) {
  const ItemFields base{.group = "Drama", .rating = " 8.05 "};
  Item item = make_item(base);
  VodInfo vod;
  SeriesInfo series;
  struct Case {
    const char* name;
    Item item;
    std::optional<VodInfo> movie;
    std::optional<SeriesInfo> series;
    DetailText expected;
  };
  ItemFields fields = base;
  fields.rating = "";
  fields.plot = "item plot";
  Item unrated = make_item(fields);
  fields = base;
  fields.rating = "0";
  Item zero = make_item(fields);
  fields.rating = "inf";
  Item infinite = make_item(fields);
  fields.rating = "N/A";
  fields.logo = "http://logo";
  Item words = make_item(fields);
  // The separator placed between the parts of the meta and credits lines.
  const std::string dot = "   ·   ";
  const Case cases[] = {
      {"item only", item, std::nullopt, std::nullopt, {"", "★ 8.1" + dot + "Drama", "", ""}},
      {"zero rating", zero, std::nullopt, std::nullopt, {"", "Drama", "", ""}},
      {"movie details",
       unrated,
       VodInfo{"", "Thriller", "01:40:00", "Ann", "Bob, Cy", "2019-05-01", "6.5", "http://cover"},
       std::nullopt,
       {"item plot", "2019" + dot + "★ 6.5" + dot + "01:40:00" + dot + "Thriller" + dot + "Drama",
        "Director: Ann" + dot + "Cast: Bob, Cy", "http://cover"}},
      {"words and overflow are no rating", infinite, VodInfo{"", "", "", "", "", "", "1e60", ""}, std::nullopt,
       {"", "Drama", "", ""}},
      {"an unusable item rating gives way", infinite, VodInfo{"", "", "", "", "", "", "7", ""}, std::nullopt,
       {"", "★ 7.0" + dot + "Drama", "", ""}},
      {"hexadecimal is no rating", infinite, std::nullopt, SeriesInfo{{}, "", "", "", "", "0x7", ""},
       {"", "0 seasons" + dot + "Drama", "", ""}},
      {"movie rating with spaces", unrated, VodInfo{"New plot", "", "", "", "", "201", " 6.5 ", ""}, std::nullopt,
       {"New plot", "Drama", "", ""}},
      {"one season", words, std::nullopt,
       SeriesInfo{{Season{1, {}}}, "", "Comedy", "Dee", "", "7", "http://series-cover"},
       {"", "★ 7.0" + dot + "Comedy" + dot + "1 season" + dot + "Drama", "Cast: Dee", ""}},
      {"no seasons", unrated, std::nullopt, SeriesInfo{{}, "", "", "", "", "", "http://series-cover"},
       {"item plot", "0 seasons" + dot + "Drama", "", "http://series-cover"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Absent details are passed as null pointers.
    DetailText text = detail_meta_text(c.item, c.movie ? &*c.movie : nullptr, c.series ? &*c.series : nullptr);
    EXPECT_EQ(text.plot, c.expected.plot);
    EXPECT_EQ(text.meta_line, c.expected.meta_line);
    EXPECT_EQ(text.credits_line, c.expected.credits_line);
    EXPECT_EQ(text.poster_url, c.expected.poster_url);
  }
}

}  // namespace
}  // namespace kerno
