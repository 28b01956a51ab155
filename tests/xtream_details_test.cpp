/*
 * Tests how Xtream series, movie and guide details are built from JSON, directly and through
 * fetches from a `FakeProvider` that answers by action. `parse()` turns a JSON text into a value,
 * and `kClient` supplies the address base that the direct parsing tests need for episode links.
 * `shape()` reduces a `SeriesInfo` to season numbers and episode ids for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/dynamic.hpp"
#include "support/fake_provider.hpp"
#include "util/clock.hpp"
#include "xtream/details.hpp"
#include "xtream/lenient.hpp"

namespace kerno {
namespace {

using testing::FakeProvider;
using testing::json_answer;

Json parse(const std::string& text) {
  auto parsed = Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  // On a parse error the failure is recorded and an empty `Json` is returned, so the test goes on.
  return parsed.ok() ? *parsed : Json();
}

const XtreamClient kClient = xtream_client_new("http://h", "u", "p");

struct Shape {
  uint32_t season;
  std::vector<std::string> ids;
  bool operator==(const Shape&) const = default;
};

// Also checks that each episode's own season number matches the season that lists it.
std::vector<Shape> shape(const SeriesInfo& info) {
  std::vector<Shape> out;
  for (const Season& season : info.seasons) {
    Shape s{season.number, {}};
    for (const Episode& episode : season.episodes) {
      EXPECT_EQ(episode.season, season.number);
      s.ids.push_back(episode.id);
    }
    out.push_back(s);
  }
  return out;
}

TEST(XtreamDetails, SeasonsFromEitherEpisodeForm) {
  struct Case {
    std::string episodes;
    std::vector<Shape> seasons;
  };
  // In the array form seasons count from 1 by position, and the object form uses keys read as
  // numbers, so "10" sorts after "2" and "S1" gives 0. An episode's own "season", as a number or
  // text, overrides both. So "a" with season 5 moves to season 5, and "u" under a key above the
  // 32-bit range lands in season 9. Seasons come out sorted by number.
  const std::vector<Case> cases = {
      {R"([[{"id":"a"},{"id":"b"}],[{"id":"c"}]])", {{1, {"a", "b"}}, {2, {"c"}}}},
      {R"([[{"id":"a","season":5}],{"x":{"id":"b"}}])", {{2, {"b"}}, {5, {"a"}}}},
      {R"({"2":[{"id":"b"}],"1":[{"id":"a"}],"10":[{"id":"c"}]})", {{1, {"a"}}, {2, {"b"}}, {10, {"c"}}}},
      {R"({"S1":[{"id":"s"}],"+3":[{"id":"t"}],"4294967296":[{"id":"u","season":"9"}]})", {{0, {"s"}}, {3, {"t"}}, {9, {"u"}}}},
      // Without an id an entry is dropped; without a number it sorts first;
      // equal numbers keep the provider's order.
      {R"([[{"id":"e3","episode_num":3},{"episode_num":1},{"id":"","episode_num":1},{"id":"e0"},
            {"id":"x1","episode_num":"1"},{"id":"y1","episode_num":1}]])", {{1, {"e0", "x1", "y1", "e3"}}}},
      {R"("none")", {}},
  };
  for (const Case& c : cases) {
    // Each case is wrapped as the value of "episodes" in an otherwise empty object.
    SeriesInfo info = series_info_from_json(kClient, parse(R"({"episodes":)" + c.episodes + "}"));
    EXPECT_EQ(shape(info), c.seasons) << c.episodes;
  }
}

TEST(XtreamDetails, SeriesInfoOverHttp) {
  FakeProvider provider;
  provider.set_action("get_series_info", json_answer(R"({
    "info":{"plot":" Plot ","genre":"Drama","cast":"A, B","releaseDate":"2020-01-02","rating":7.5,"cover":"http://c"},
    "episodes":{"1":[{"id":"1001","episode_num":2,"title":"Two","container_extension":"mkv",
                      "info":{"plot":"P2","duration":"00:42:10"}},
                     {"id":1000,"episode_num":1,"title":"One"}]}})"));
  auto client = xtream_client_new(provider.base(), "u", "p");
  // Text is trimmed and the numeric rating becomes "7.5". Episodes sort by `episode_num`, so 1000
  // comes before 1001, and a numeric id becomes text. Each link is
  // base/series/user/password/id.extension, using mp4 when `container_extension` is absent.
  auto info = xtream_fetch_series_info(client, 77);
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(provider.requests().at(0).params.at("series_id"), "77");
  EXPECT_EQ(info->plot, "Plot");
  EXPECT_EQ(info->genre, "Drama");
  EXPECT_EQ(info->cast, "A, B");
  EXPECT_EQ(info->release_date, "2020-01-02");
  EXPECT_EQ(info->rating, "7.5");
  EXPECT_EQ(info->cover, "http://c");
  ASSERT_EQ(info->seasons.size(), 1u);
  ASSERT_EQ(info->seasons[0].episodes.size(), 2u);
  const Episode& one = info->seasons[0].episodes[0];
  const Episode& two = info->seasons[0].episodes[1];
  EXPECT_EQ(one, (Episode{"1000", 1, 1, "One", provider.base() + "/series/u/p/1000.mp4", "", ""}));
  EXPECT_EQ(two, (Episode{"1001", 1, 2, "Two", provider.base() + "/series/u/p/1001.mkv", "P2", "00:42:10"}));

  // Without "info" the texts are empty and the episodes still listed.
  provider.set_action("get_series_info", json_answer(R"({"episodes":[[{"id":"9"}]]})"));
  auto bare = xtream_fetch_series_info(client, 77);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->plot, "");
  EXPECT_EQ(bare->cover, "");
  EXPECT_EQ(bare->seasons.size(), 1u);

  provider.set_action("get_series_info", json_answer("{}", 404));
  auto missing = xtream_fetch_series_info(client, 77);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Nothing was found at that address (HTTP 404). Check the address with your provider.");
}

TEST(XtreamDetails, MovieInfoFallsBackToSecondKeys) {
  // An empty `cover_big` gives way to `movie_image`, and "releasedate" wins over "release_date".
  // An "info" that is an array, or a document that is not an object, yields empty details.
  VodInfo info = vod_info_from_json(parse(R"({"info":{"cover_big":"","movie_image":"http://img","description":"D",
    "genre":"G","duration":"01:30:00","director":"Dir","actors":"Act","releasedate":"2001","release_date":"1999",
    "rating":"6"}})"));
  EXPECT_EQ(info, (VodInfo{"D", "G", "01:30:00", "Dir", "Act", "2001", "6", "http://img"}));
  EXPECT_EQ(vod_info_from_json(parse(R"({"info":[]})")), VodInfo{});
  EXPECT_EQ(vod_info_from_json(parse("[]")), VodInfo{});

  FakeProvider provider;
  provider.set_action("get_vod_info", json_answer(R"({"info":{"plot":"P","cover_big":"C"}})"));
  auto fetched = xtream_fetch_vod_info(xtream_client_new(provider.base(), "u", "p"), 12);
  ASSERT_TRUE(fetched.ok()) << fetched.error();
  EXPECT_EQ(fetched->plot, "P");
  EXPECT_EQ(fetched->cover, "C");
  EXPECT_EQ(provider.requests().at(0).params.at("vod_id"), "12");
}

TEST(XtreamDetails, GuideKeepsWhatHasNotEnded) {
  // The first listing stops exactly at `now` and is dropped, so only stops after `now` count. A
  // listing without a stop or with a textual stop is dropped too, and timestamps given as text are
  // accepted.
  const int64_t now = 1'700'000'000;
  auto listings = json_entries(parse(R"([
    {"title":"RW5kZWQ=","start_timestamp":1699990000,"stop_timestamp":1700000000},
    {"title":"Next","start_timestamp":"1700001000","stop_timestamp":"1700004600"},
    {"title":"T25BaXI=","description":"  RGVzYw==  ","start_timestamp":1699996400,"stop_timestamp":1700000600},
    {"title":"No stop","start_timestamp":1700000000},
    {"title":"Text stop","start_timestamp":1700000000,"stop_timestamp":"later"}])"));
  // Kept entries stay in the order listed: the later "Next" comes before the one already on air.
  auto entries = collect_epg_entries(listings, now);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (EpgEntry{"Next", "", 1700001000, 1700004600}));
  // Member texts are trimmed before they are decoded.
  EXPECT_EQ(entries[1], (EpgEntry{"OnAir", "Desc", 1699996400, 1700000600}));
}

// Listings arrive as an object keyed "0", "1", "2". The one that has ended is dropped, and the
// rest are sorted by start, so the listing already on air comes first even though it is listed
// second.
TEST(XtreamDetails, ShortGuideOverHttpSortsByStart) {
  FakeProvider provider;
  const int64_t now = unix_now();
  auto listing = [](const std::string& title, int64_t start, int64_t stop) {
    return R"({"title":")" + title + R"(","start_timestamp":")" + std::to_string(start) + R"(","stop_timestamp":")" +
           std::to_string(stop) + R"("})";
  };
  provider.set_action("get_short_epg", json_answer(R"({"epg_listings":{"0":)" + listing("Later", now + 3600, now + 7200) +
                                                   R"(,"1":)" + listing("SGVsbG8=", now - 3600, now + 600) +
                                                   R"(,"2":)" + listing("Old", now - 7200, now - 3600) + "}}"));
  auto client = xtream_client_new(provider.base(), "u", "p");
  auto guide = xtream_fetch_short_epg(client, 5);
  ASSERT_TRUE(guide.ok()) << guide.error();
  ASSERT_EQ(guide->size(), 2u);
  EXPECT_EQ((*guide)[0].title, "Hello");
  EXPECT_EQ((*guide)[1].title, "Later");
  auto seen = provider.requests().at(0);
  EXPECT_EQ(seen.params.at("stream_id"), "5");
  // Each guide request asks for 8 listings.
  EXPECT_EQ(seen.params.at("limit"), "8");

  // An answer without "epg_listings" is a successful, empty guide.
  provider.set_action("get_short_epg", json_answer(R"({"other":[]})"));
  auto empty = xtream_fetch_short_epg(client, 5);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace kerno
