/*
 * Exercises the whole Xtream catalogue load. A FakeProvider, saved answers or a custom lambda
 * stands behind the XtreamFetch. The Load helper runs xtream_load_playlist with a progress record
 * set to the four step labels, then exposes the result and a snapshot of each step. Tests cover
 * the account check, which lists the load needs, byte progress, exceptions thrown during a
 * section's fetch, and cleaning of provider text. Later tests build reference readings with
 * Json::parse in this file and require the list reader to match them exactly, whatever run size
 * set_list_run_bytes gives it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/sections.hpp"
#include "m3u/m3u.hpp"
#include "model/json_form.hpp"
#include "support/fake_provider.hpp"
#include "support/provider_gen.hpp"
#include "support/xtream_tree_reader.hpp"
#include "text/text.hpp"
#include "xtream/catalog_load.hpp"
#include "xtream/lenient.hpp"
#include "xtream/list_reader.hpp"

namespace kerno {
namespace {

using testing::json_year_field;
using testing::lookup_category_name;

using testing::FakeProvider;
using testing::json_answer;

// Sent as exp_date in the login answer, read back unchanged in the Account, and used as a lower
// bound for fetched_at.
constexpr int64_t kNewYear2026 = 1767225600;  // 1 Jan 2026, 00:00 UTC

// The argument is spliced in as raw JSON, so it can be any value, even the bare string of the last
// AccountCheck case.
std::string login(const std::string& user_info) { return R"({"server_info":{},"user_info":)" + user_info + "}"; }

// A small provider with every kind filled in.
void serve_catalogue(FakeProvider& provider) {
  // The empty action answers the login request; AccountCheck replaces it per case after this full
  // catalogue is set.
  provider.set_action("", json_answer(login(R"({"auth":"1","status":"Active","exp_date":")" +
                                            std::to_string(kNewYear2026) +
                                            R"(","max_connections":2,"active_cons":"0"})")));
  // Id 2 is given once as a number and once as the string "2"; items under it take the later name,
  // so both forms key the same category.
  provider.set_action("get_live_categories", json_answer(R"([
    {"category_id":"1","category_name":"News"},
    {"category_id":2,"category_name":"Sport"},
    {"category_id":"3","category_name":""},
    {"category_id":"2","category_name":"Sports HD"}])"));
  // The load keeps three of these five entries: the one without stream_id and the bare string are
  // skipped but still take a position. So Match TV gets number 3, while Numbered keeps its own num
  // 7 and, with unknown category 99, falls to Uncategorized.
  provider.set_action("get_live_streams", json_answer(R"([
    {"stream_id":101,"name":" BBC One ","stream_icon":"http://logo/1.png","category_id":"1"},
    {"name":"no id","category_id":"1"},
    {"stream_id":"103","name":"Match TV","category_id":2},
    {"stream_id":104,"name":"Numbered","num":"7","category_id":"99"},
    "not an object"])"));
  // An object of categories is accepted in place of an array; its entry under key "a" still names
  // category 5 "Films".
  provider.set_action("get_vod_categories", json_answer(R"({"a":{"category_id":5,"category_name":"Films"}})"));
  // An object keyed by ids lists its entries in byte order of the keys.
  provider.set_action("get_vod_streams", json_answer(R"({
    "9":{"stream_id":9,"name":"Nine","category_id":5,"rating":"7,4","year":"","releaseDate":"2021-03-04"},
    "10":{"stream_id":10,"name":"Ten","container_extension":" mkv ","rating":8.5}})"));
  provider.set_action("get_series_categories", json_answer("[]"));
  // A series_id given as a string still parses as 77, and a numeric year becomes the text "2019".
  provider.set_action("get_series", json_answer(R"([
    {"series_id":"77","name":"Show","cover":"http://c/77.jpg","plot":"A plot","rating":null,"year":2019}])"));
}

// Runs one catalogue load in its constructor and keeps the outcome. The steps are set before the
// load starts, so step(i) reads each step's final state afterwards. result holds a placeholder
// failure until the constructor assigns the load's outcome.
struct Load {
  std::shared_ptr<LoadProgress> progress = std::make_shared<LoadProgress>();
  Result<std::pair<Catalog, Account>> result = fail("not run");

  // fetch defaults to http_fetch(); tests pass saved_answers_fetch or a lambda to control what
  // each request returns.
  explicit Load(const XtreamClient& client, const XtreamFetch& fetch = http_fetch()) {
    progress_set_steps(*progress, xtream_step_labels());
    result = xtream_load_playlist(client, *progress, fetch);
  }
  // at() checks the index, so asking for a step past the labels fails the test rather than reading
  // out of range.
  LoadStep step(size_t i) const { return progress_snapshot(*progress).at(i); }
};

// The space in the username and the ampersand in the password force every request query to escape
// them, while stream URLs keep them as written.
XtreamClient client_for(const FakeProvider& provider) {
  return xtream_client_new(provider.base() + "/player_api.php", "joe smith", "p&ss");
}

TEST(XtreamLoad, LoadsTheWholeCatalogue) {
  FakeProvider provider;
  serve_catalogue(provider);
  Load load(client_for(provider));
  ASSERT_TRUE(load.result.ok()) << load.result.error();
  const auto& [catalog, account] = load.result.value();

  // A numeric max_connections of 2 becomes the text "2", and the string active_cons "0" is kept as
  // "0".
  EXPECT_EQ(account, (Account{"Active", kNewYear2026, "2", "0"}));
  EXPECT_EQ(load.step(0).state, StepState::Done);
  // A valid exp_date adds " · until" and the date to the status.
  EXPECT_EQ(load.step(0).detail, "Active · until 1 Jan 2026");
  // Only kept entries count: three channels out of five listed.
  EXPECT_EQ(load.step(1).detail, "3 channels");
  EXPECT_EQ(load.step(2).detail, "2 movies");
  EXPECT_EQ(load.step(3).detail, "1 series");
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(load.step(i).state, StepState::Done);

  const std::string stream_base = provider.base() + "/live/joe smith/p&ss/";
  ASSERT_EQ(catalog.live.items.size(), 3u);
  const Item& bbc = catalog.live.items[0];
  EXPECT_EQ(bbc.key(), "live:101");
  EXPECT_EQ(bbc.kind(), ItemKind::Live);
  EXPECT_EQ(bbc.name(), "BBC One");
  EXPECT_EQ(bbc.search_name(), "bbc one");
  EXPECT_EQ(bbc.logo(), "http://logo/1.png");
  EXPECT_EQ(bbc.group(), "News");
  // Live URLs are base/live/user/password/id.ts, with the login unescaped.
  EXPECT_EQ(bbc.url(), stream_base + "101.ts");
  EXPECT_EQ(bbc.stream_id(), 101u);
  // With no num field, the number is the entry's position in the list.
  EXPECT_EQ(bbc.number(), 1u);
  // The skipped second entry still counts for the numbering.
  EXPECT_EQ(catalog.live.items[1].number(), 3u);
  EXPECT_EQ(catalog.live.items[2].number(), 7u);
  // A repeated category id files its items under the later name.
  EXPECT_EQ(catalog.live.items[1].group(), "Sports HD");
  EXPECT_EQ(catalog.live.items[2].group(), "Uncategorized");
  // Only names in use appear: not "Sport", replaced by the later name, nor the empty name of id 3.
  EXPECT_EQ(catalog.live.groups, (std::vector<std::string>{"News", "Sports HD", "Uncategorized"}));

  ASSERT_EQ(catalog.movies.items.size(), 2u);
  const Item& ten = catalog.movies.items[0];
  // Key "10" sorts before "9" in byte order, so Ten is first.
  EXPECT_EQ(ten.key(), "movie:10");
  // The container_extension " mkv " is trimmed; Nine has none and falls back to mp4.
  EXPECT_EQ(ten.url(), provider.base() + "/movie/joe smith/p&ss/10.mkv");
  // A numeric rating becomes "8.5"; Nine's comma decimal "7,4" is kept as written.
  EXPECT_EQ(ten.rating(), "8.5");
  EXPECT_EQ(ten.group(), "Uncategorized");
  // Movies carry no channel number, so it stays 0.
  EXPECT_EQ(ten.number(), 0u);
  const Item& nine = catalog.movies.items[1];
  EXPECT_EQ(nine.url(), provider.base() + "/movie/joe smith/p&ss/9.mp4");
  EXPECT_EQ(nine.rating(), "7,4");
  // The empty year gives way to the year of releaseDate.
  EXPECT_EQ(nine.year(), "2021");
  EXPECT_EQ(nine.group(), "Films");

  ASSERT_EQ(catalog.series.items.size(), 1u);
  const Item& show = catalog.series.items[0];
  EXPECT_EQ(show.key(), "series:77");
  EXPECT_EQ(show.series_id(), 77u);
  // Series carry a series_id but no stream id and no URL; their logo comes from cover.
  EXPECT_FALSE(show.stream_id().has_value());
  EXPECT_EQ(show.url(), "");
  EXPECT_EQ(show.logo(), "http://c/77.jpg");
  EXPECT_EQ(show.plot(), "A plot");
  EXPECT_EQ(show.year(), "2019");
  // fetched_at is the load's own clock time, so only a lower bound can be checked.
  EXPECT_GT(catalog.fetched_at, kNewYear2026);

  // The login is escaped in the query of every request.
  auto seen = provider.requests();
  // Seven requests: the login, plus categories and streams for each of the three kinds.
  ASSERT_EQ(seen.size(), 7u);
  for (const auto& request : seen) {
    // The raw target holds the escaped login (space as %20, "&" as %26), while the decoded params
    // give back the original.
    EXPECT_NE(request.target.find("username=joe%20smith&password=p%26ss"), std::string::npos) << request.target;
    EXPECT_EQ(request.params.at("username"), "joe smith");
  }
}

// In these cases, auth is accepted as 1, 1.0 or "1", and refused as true, "yes", 0 or missing.
// Status "ACTIVE" and "active" pass, an empty or missing status shows as "Active", and an exp_date
// of 0, negative or too large adds no expiry text.
TEST(XtreamLoad, AccountCheck) {
  struct Case {
    std::string user_info;
    std::optional<std::string> error;  // none: accepted
    std::string step_text;
  };
  // The status " Expired " appears trimmed in this message.
  const std::string not_active = "Your subscription is not active (status: Expired). Contact your provider.";
  const std::string refused = "Login failed: the server didn't accept that username and password.";
  const std::vector<Case> cases = {
      {R"({"auth":1,"status":"ACTIVE"})", std::nullopt, "ACTIVE"},
      {R"({"auth":"1","status":"","exp_date":"0"})", std::nullopt, "Active"},
      {R"({"auth":1.0,"exp_date":-5})", std::nullopt, "Active"},
      {R"({"auth":1,"status":"active","exp_date":99999999999999999})", std::nullopt, "active"},
      {R"({"auth":1,"status":" Expired "})", not_active, "Not accepted"},
      {R"({"auth":true,"status":"Active"})", refused, "Not accepted"},
      {R"({"auth":"yes"})", refused, "Not accepted"},
      {R"({"auth":0})", refused, "Not accepted"},
      {R"({"status":"Active"})", refused, "Not accepted"},
      {R"("user")", refused, "Not accepted"},
  };
  for (const Case& c : cases) {
    FakeProvider provider;
    serve_catalogue(provider);
    provider.set_action("", json_answer(login(c.user_info)));
    Load load(client_for(provider));
    // On a rejected login the load stops at once: one request made, and the live step still
    // Waiting.
    if (c.error) {
      ASSERT_FALSE(load.result.ok()) << c.user_info;
      EXPECT_EQ(load.result.error(), *c.error);
      EXPECT_EQ(load.step(0).state, StepState::Failed);
      EXPECT_EQ(provider.request_count(), 1u) << "nothing of the catalogue is fetched";
      EXPECT_EQ(load.step(1).state, StepState::Waiting);
    } else {
      ASSERT_TRUE(load.result.ok()) << c.user_info << load.result.error();
      EXPECT_EQ(load.step(0).state, StepState::Done);
    }
    // A rejection shows "Not accepted"; an accepted login shows the status as given.
    EXPECT_EQ(load.step(0).detail, c.step_text) << c.user_info;
  }

  FakeProvider provider;
  // An HTTP 401 on login gives a refusal message that names the status code, rather than the
  // bad-login message.
  provider.set_action("", json_answer("{}", 401));
  Load rejected(client_for(provider));
  ASSERT_FALSE(rejected.result.ok());
  EXPECT_EQ(rejected.result.error(),
            "The provider refused access (HTTP 401). Check your login details and that your subscription is active.");
  EXPECT_EQ(rejected.step(0).detail, "Not accepted");

  FakeProvider html;
  // A login body that is not JSON gives the unreadable-response message.
  html.set_action("", json_answer("<html>Welcome</html>"));
  Load unreadable(client_for(html));
  ASSERT_FALSE(unreadable.result.ok());
  EXPECT_EQ(unreadable.result.error(), "The server sent a response the app couldn't read. Check the server address.");
}

// Of all the lists, only live streams must load. Failed live categories, VOD streams and a
// non-list series answer still leave a successful load.
TEST(XtreamLoad, OnlyLiveTvIsRequired) {
  FakeProvider provider;
  serve_catalogue(provider);
  provider.set_action("get_vod_streams", json_answer("{}", 500));
  provider.set_action("get_live_categories", json_answer("oops", 500));
  // A JSON string where the series list belongs is read as holding no entries, not as a failure.
  provider.set_action("get_series", json_answer("\"no list\""));
  Load load(client_for(provider));
  ASSERT_TRUE(load.result.ok()) << load.result.error();
  const Catalog& catalog = load.result->first;
  EXPECT_EQ(catalog.live.items.size(), 3u);
  // Without live categories, every channel falls to Uncategorized.
  for (const Item& item : catalog.live.items) EXPECT_EQ(item.group(), "Uncategorized");
  EXPECT_TRUE(catalog.movies.items.empty());
  EXPECT_EQ(load.step(2).state, StepState::Failed);
  // A failed list marks its step Failed with "Not available" and leaves its section empty.
  EXPECT_EQ(load.step(2).detail, "Not available");
  // A list that arrived but held nothing counts zero.
  EXPECT_TRUE(catalog.series.items.empty());
  EXPECT_EQ(load.step(3).detail, "0 series");

  // The same provider is reused with live streams now failing, which fails the whole load with a
  // message naming the HTTP status.
  provider.set_action("get_live_streams", json_answer("{}", 503));
  Load failed(client_for(provider));
  ASSERT_FALSE(failed.result.ok());
  EXPECT_EQ(failed.result.error(), "The provider's server had a problem (HTTP 503). Try again later.");
  // The login step had already finished before the live list failed.
  EXPECT_EQ(failed.step(0).state, StepState::Done);
  EXPECT_EQ(failed.step(1).state, StepState::Failed);
  EXPECT_EQ(failed.step(1).detail, "Not available");
  // The other lists ran beside it: each ended, done or failed.
  for (size_t step : {2u, 3u}) {
    // Neither Waiting nor Running, so the load did not return while a sibling list was unfinished.
    EXPECT_NE(failed.step(step).state, StepState::Waiting) << step;
    EXPECT_NE(failed.step(step).state, StepState::Running) << step;
  }
}

// A single 200,000-character name makes the body large. Both expected and received must end at the
// body's full byte size, so progress tracks bytes rather than parsed entries.
TEST(XtreamLoad, ListProgressCountsTheBytes) {
  FakeProvider provider;
  serve_catalogue(provider);
  std::string padded = R"([{"stream_id":1,"name":")" + std::string(200'000, 'x') + R"("}])";
  provider.set_action("get_live_streams", json_answer(padded));
  Load load(client_for(provider));
  ASSERT_TRUE(load.result.ok()) << load.result.error();
  EXPECT_EQ(load.step(1).expected, padded.size());
  EXPECT_EQ(load.step(1).received, padded.size());
  EXPECT_EQ(load.step(1).detail, "1 channel");
}

TEST(XtreamLoad, AFailureInsideASectionThreadStaysThere) {
  FakeProvider provider;
  serve_catalogue(provider);
  // The lambda throws a std::runtime_error for VOD streams and a plain int for series. Both must
  // be contained in their own sections, which stay empty while the load succeeds. Other requests
  // go to http_get with the load's usual limit and timeout.
  XtreamFetch throwing = [](const std::string& address, const ByteCallback& on_total, const ByteCallback& on_bytes) {
    if (address.find("action=get_vod_streams") != std::string::npos) throw std::runtime_error("broken");
    if (address.find("action=get_series") != std::string::npos) throw 42;
    return http_get(address, kJsonByteLimit, kProviderReadTimeout, on_total, on_bytes);
  };
  Load load(client_for(provider), throwing);
  ASSERT_TRUE(load.result.ok()) << load.result.error();
  EXPECT_EQ(load.result->first.live.items.size(), 3u);
  EXPECT_TRUE(load.result->first.movies.items.empty());
  EXPECT_TRUE(load.result->first.series.items.empty());
}

// Records each request of a real load, fetches its body again, and replays the bodies by action
// name through saved_answers_fetch. The replayed load must equal the live one.
TEST(XtreamLoad, SavedAnswersLoadLikeTheServer) {
  FakeProvider provider;
  serve_catalogue(provider);
  Load live(client_for(provider));
  ASSERT_TRUE(live.result.ok()) << live.result.error();

  SavedAnswers answers;
  for (const auto& request : provider.requests()) {
    auto action = request.params.find("action");
    // The login request has no action parameter, so its answer is stored under "".
    std::string name = action == request.params.end() ? "" : action->second;
    auto body = http_get(provider.url(request.target), kJsonByteLimit, kProviderReadTimeout, no_progress(),
                         no_progress());
    ASSERT_TRUE(body.ok()) << body.error();
    answers[name] = *body;
  }
  answers.erase("get_series_categories");  // a missing answer is a failed request
  Load saved(client_for(provider), saved_answers_fetch(answers));
  ASSERT_TRUE(saved.result.ok()) << saved.result.error();
  Catalog expected = live.result->first;
  // Each load stamps its own fetch time, so it is copied over before comparing.
  expected.fetched_at = saved.result->first.fetched_at;
  // Dropping the series categories changes nothing, since that list was already empty.
  EXPECT_EQ(saved.result->first, expected);
  EXPECT_EQ(saved.result->second, live.result->second);
  // Replayed answers report their byte counts just like downloads.
  EXPECT_EQ(saved.step(1).received, answers["get_live_streams"].size());
  // The action comes from the real action parameter, not from "action=" text inside the password
  // value.
  EXPECT_EQ(xtream_action_of("http://h/player_api.php?username=a&password=action=x&action=get_series"), "get_series");
  EXPECT_EQ(xtream_action_of("http://h/player_api.php?username=a&password=b"), "");
}

// The stream lists are read in one pass with the readings of the tree
// readers: entries in order (an object's by key, the last of a repeated key),
// a member's last value, big integers as floats, every part checked.
TEST(XtreamLoad, ListsAreReadLikeTrees) {
  SavedAnswers answers;
  answers[""] = login(R"({"auth":1,"status":"Active"})");
  answers["get_live_categories"] = R"([{"category_id":"1","category_name":"News"}])";
  // The non-object 5 still takes position 1. The later of the two names wins, is trimmed and has
  // its escapes decoded. A stream_id of 2^64, too large for an integer, ends up as
  // 9223372036854775807 in the key. A nested num falls back to the position 3, and the string num
  // "12" is read as a number. The surrogate pair in an unused member must still be valid.
  answers["get_live_streams"] = R"([5, {"stream_id":1,"name":"x","name":" N\u00e9ws \"24\" ","category_id":1},
    {"stream_id":18446744073709551616,"num":[{"deep":[null,true]}]}, {"name":"no id"}, null,
    {"stream_id":"3","num":"12","extra":{"a":"\ud83d\ude00"}}])";
  answers["get_vod_categories"] = "[]";
  // Repeated key "2" keeps only its later value, "3" is not an object and is skipped, and "10"
  // sorts before "2".
  answers["get_vod_streams"] =
      R"({"2":{"stream_id":2,"name":"first two"},"10":{"stream_id":10},"2":{"stream_id":3,"name":"second two"},"3":"x"})";
  answers["get_series_categories"] = "[]";
  // A bare number is not a list, so it holds no series and counts zero.
  answers["get_series"] = " 18446744073709551616 ";
  const XtreamClient client = xtream_client_new("http://h:1", "u", "p");
  Load load(client, saved_answers_fetch(answers));
  ASSERT_TRUE(load.result.ok()) << load.result.error();
  const Catalog& catalog = load.result->first;

  ASSERT_EQ(catalog.live.items.size(), 3u);
  EXPECT_EQ(catalog.live.items[0].key(), "live:1");
  EXPECT_EQ(catalog.live.items[0].name(), "N\u00e9ws \"24\"");
  EXPECT_EQ(catalog.live.items[0].group(), "News");
  EXPECT_EQ(catalog.live.items[0].number(), 2u) << "the entry's place, counting the one that is not an object";
  EXPECT_EQ(catalog.live.items[1].key(), "live:9223372036854775807");
  EXPECT_EQ(catalog.live.items[1].number(), 3u);
  EXPECT_EQ(catalog.live.items[2].key(), "live:3");
  EXPECT_EQ(catalog.live.items[2].number(), 12u);
  EXPECT_EQ(catalog.live.items[2].group(), "Uncategorized");

  ASSERT_EQ(catalog.movies.items.size(), 2u);
  EXPECT_EQ(catalog.movies.items[0].key(), "movie:10");
  EXPECT_EQ(catalog.movies.items[1].name(), "second two");
  EXPECT_TRUE(catalog.series.items.empty());
  EXPECT_EQ(load.step(3).detail, "0 series");

  // A list that is not JSON from end to end is not read at all.
  for (const char* broken : {R"([{"stream_id":1}] x)", R"([{"stream_id":1},{"stream_id":2,]])", "\xEF\xBB\xBF[]",
                             R"([{"stream_id":1,"x":[1,,2]}])", R"([{"stream_id":1e400}])"}) {
    SavedAnswers damaged = answers;
    damaged["get_vod_streams"] = broken;
    Load movies(client, saved_answers_fetch(damaged));
    // A broken VOD list only empties movies; the same fault in live streams fails the whole load
    // with kUnreadableAnswer.
    ASSERT_TRUE(movies.result.ok()) << broken;
    EXPECT_TRUE(movies.result->first.movies.items.empty()) << broken;
    EXPECT_EQ(movies.step(2).detail, "Not available") << broken;
    damaged["get_live_streams"] = broken;
    Load live(client, saved_answers_fetch(damaged));
    ASSERT_FALSE(live.result.ok()) << broken;
    EXPECT_EQ(live.result.error(), kUnreadableAnswer);
    EXPECT_EQ(live.step(1).detail, "Not available");
  }
}

// A provider's noncharacters, which the interface keeps for its own marks,
// are dropped, and its private-use characters (a face's ornaments, the
// interface's icons) are shown as U+FFFD, whichever reader builds the
// catalogue; addresses stay as given.
TEST(XtreamLoad, ProviderTextIsPlainInEitherReader) {
  const struct {
    std::string given, shown;
  } cases[] = {
      {"\uFDD0\uE88A Home", "\uFFFD Home"},
      {"News\uFFFE 24\uFFFF", "News 24"},
      // Dropped from between a letter and its mark, which then compose as a query's do.
      {"Cafe\uFDD0\u0301", "Cafe\u0301"},
      {"A\U0001FFFE\U0010FFFF B\U000EFFFF", "A B"},
      {"\uE000 Ornament \U000F0000x\U0010FFFDy", "\uFFFD Ornament \uFFFDx\uFFFDy"},
      {"\u03A9 \uFDEF\uFDCF\uFDF0 \uF8FF\uF900", "\u03A9 \uFDCF\uFDF0 \uFFFD\uF900"},
      {"Caf\u00E9 \U0001F4FA \U0001F1EB\U0001F1F7 \uFF21\uFF22 \u2605\uFE0F", "Caf\u00E9 \U0001F4FA \U0001F1EB\U0001F1F7 \uFF21\uFF22 \u2605\uFE0F"},
  };
  // The address carries a noncharacter that must survive untouched.
  const std::string address = "http://h/\uFDD0/1.ts";
  for (const auto& c : cases) {
    // The same text goes through the M3U parser here and through the Xtream reader below, and both
    // must show c.shown.
    const Catalog m3u =
        parse_m3u("#EXTM3U\n#EXTINF:-1 group-title=\"G " + c.given + "\"," + c.given + "\n" + address + "\n");
    ASSERT_EQ(m3u.live.items.size(), 1u) << c.given;
    EXPECT_EQ(m3u.live.items[0].name(), c.shown);
    // The search name is the fold of the cleaned name, not of the given one.
    EXPECT_EQ(m3u.live.items[0].search_name(), fold_for_search(c.shown));
    EXPECT_EQ(m3u.live.items[0].group(), "G " + c.shown);
    EXPECT_EQ(m3u.live.groups, std::vector<std::string>{"G " + c.shown});
    EXPECT_EQ(m3u.live.items[0].url(), address);

    SavedAnswers answers;
    answers[""] = login(R"({"auth":1,"status":"Active"})");
    // The C++ escapes put the characters into the JSON directly, not as JSON escapes.
    answers["get_live_categories"] = R"([{"category_id":"1","category_name":"G )" + c.given + R"("}])";
    answers["get_live_streams"] =
        R"([{"stream_id":7,"name":")" + c.given + R"(","category_id":"1","epg_channel_id":"x"}])";
    answers["get_vod_categories"] = "[]";
    answers["get_vod_streams"] = "[]";
    answers["get_series_categories"] = "[]";
    // Series plots are cleaned just like names.
    answers["get_series"] = R"([{"series_id":9,"name":"S","plot":")" + c.given + R"("}])";
    Load load(xtream_client_new("http://h:1", "u", "p"), saved_answers_fetch(answers));
    ASSERT_TRUE(load.result.ok()) << load.result.error();
    const Catalog& xtream = load.result->first;
    ASSERT_EQ(xtream.live.items.size(), 1u) << c.given;
    EXPECT_EQ(xtream.live.items[0].name(), c.shown);
    EXPECT_EQ(xtream.live.items[0].search_name(), fold_for_search(c.shown));
    EXPECT_EQ(xtream.live.groups, std::vector<std::string>{"G " + c.shown});
    ASSERT_EQ(xtream.series.items.size(), 1u) << c.given;
    EXPECT_EQ(xtream.series.items[0].plot(), c.shown);
  }
}

// The items of a list as the tree readers give them, entry by entry.
std::vector<Item> tree_items(const std::string& list, ItemKind kind, const CategoryMap& categories,
                             const XtreamClient& client) {
  // Reads a whole list with Json::parse and json_entries as the reference for the streamed reader.
  // Skipped entries still advance position, and a num field overrides it for live items.
  auto answer = Json::parse(list);
  EXPECT_TRUE(answer.ok()) << list.substr(0, 200);
  std::vector<Item> items;
  if (!answer.ok()) return items;
  uint32_t position = 0;
  for (const Json& entry : json_entries(*answer)) {
    ++position;
    const char* id_key = kind == ItemKind::Series ? "series_id" : "stream_id";
    auto id = json_int_field(entry, id_key);
    // position has already been counted, so a skipped entry still moves later live numbers up.
    if (!entry.is_object() || !id) continue;
    const std::string digits = std::to_string(as_id(*id));
    ItemFields item{.kind = kind,
                    .name = json_string_field(entry, "name"),
                    .logo = json_string_field(entry, kind == ItemKind::Series ? "cover" : "stream_icon"),
                    .group = lookup_category_name(entry, categories)};
    if (kind == ItemKind::Live) {
      item.key = "live:" + digits;
      item.url = xtream_stream_url(client, "live", digits, "ts");
      item.stream_id = as_id(*id);
      auto number = json_int_field(entry, "num");
      item.number = number ? low_u32(*number) : position;
    } else if (kind == ItemKind::Movie) {
      item.key = "movie:" + digits;
      std::string extension = json_string_field(entry, "container_extension");
      // An empty container_extension falls back to mp4, matching Nine's URL in
      // LoadsTheWholeCatalogue.
      item.url = xtream_stream_url(client, "movie", digits, extension.empty() ? "mp4" : extension);
      item.stream_id = as_id(*id);
    } else {
      item.key = "series:" + digits;
      item.series_id = as_id(*id);
      item.plot = json_string_field(entry, "plot");
    }
    // Only movies and series carry a rating and a year.
    if (kind != ItemKind::Live) {
      item.rating = json_string_field(entry, "rating");
      item.year = json_year_field(entry);
    }
    items.push_back(make_item(item));
  }
  return items;
}

// Reference category map: entries with an empty name are skipped, and a later duplicate id
// overwrites an earlier one.
CategoryMap tree_categories(const std::string& list) {
  CategoryMap categories;
  for (const Json& value : json_entries(*Json::parse(list))) {
    std::string name = json_string_field(value, "category_name");
    if (!name.empty()) categories[json_string_field(value, "category_id")] = name;
  }
  return categories;
}

// A generated provider with untidy entries added at both ends of each list;
// the lists are long enough to be read in several runs.
ProviderFiles untidy_provider(const ProviderShape& shape = {.live = 3000, .movies = 6000, .series = 1200}) {
  ProviderFiles files = generate_provider(shape);
  // Strings where numbers belong and numbers where strings belong, duplicate members, out-of-range
  // numbers, non-object entries, null or missing ids, and a 3000-character name.
  const std::string untidy =
      R"({"stream_id":"77","series_id":77.9,"name":"  \u00c9t\u00e9 \"x\" \t","num":-1,"stream_icon":12,)"
      R"("cover":1.5e300,"category_id":28,"container_extension":" mkv ","rating":7,"plot":"\ud83d\ude00",)"
      R"("year":"20","releaseDate":19991231,"release_date":"2001-02-03"},)"
      R"({"stream_id":18446744073709551616,"series_id":-5,"name":"big","name":"last","rating":1e-7,"num":"4e9"},)"
      R"("text",[1],{"name":"no id"},{"stream_id":null,"series_id":"x"},)"
      R"({"stream_id":0,"series_id":0,"category_id":"","name":")" + std::string(3000, 'n') + R"("},)";
  for (std::string* list : {&files.live_streams, &files.vod_streams, &files.series}) {
    list->insert(1, untidy);
    // The second copy drops its last comma and gains a leading one, so the list stays valid JSON.
    list->insert(list->size() - 1, "," + untidy.substr(0, untidy.size() - 1));
  }
  return files;
}

SavedAnswers answers_of(const ProviderFiles& files) {
  // Maps each action name, with "" for the login, to the generated answer the load requests for
  // it.
  return {{"", files.player_api},
          {"get_live_categories", files.live_categories},
          {"get_live_streams", files.live_streams},
          {"get_vod_categories", files.vod_categories},
          {"get_vod_streams", files.vod_streams},
          {"get_series_categories", files.series_categories},
          {"get_series", files.series}};
}

// Every list loads into exactly the items the tree readers give, whichever
// room each item's text went into.
TEST(XtreamLoad, ItemsAreThoseOfTheTreeReadings) {
  const ProviderFiles files = untidy_provider();
  const XtreamClient client = xtream_client_new("http://h:1", "u s", "p&ss");
  Load load(client, saved_answers_fetch(answers_of(files)));
  ASSERT_TRUE(load.result.ok()) << load.result.error();
  const Catalog& catalog = load.result->first;

  const struct {
    const Section& section;
    ItemKind kind;
    const std::string& categories;
    const std::string& list;
  } kinds[] = {{catalog.live, ItemKind::Live, files.live_categories, files.live_streams},
               {catalog.movies, ItemKind::Movie, files.vod_categories, files.vod_streams},
               {catalog.series, ItemKind::Series, files.series_categories, files.series}};
  for (const auto& kind : kinds) {
    // Each section must match the reference reading item by item, including order and skipped
    // entries.
    std::vector<Item> expected = tree_items(kind.list, kind.kind, tree_categories(kind.categories), client);
    ASSERT_EQ(kind.section.items.size(), expected.size()) << item_kind_name(kind.kind);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(item_fields(kind.section.items[i]), item_fields(expected[i])) << item_kind_name(kind.kind) << " " << i;
    }
  }
  // The first item of each list is the untidy entry: its name is trimmed and its escapes are
  // decoded.
  EXPECT_EQ(catalog.live.items.front().name(), "\u00c9t\u00e9 \"x\"");
  // The string stream_id "77" is read as a number, and the extension " mkv " is trimmed.
  EXPECT_EQ(catalog.movies.items.front().url(), "http://h:1/movie/u s/p&ss/77.mkv");
  // The series year comes out as "1999", from the numeric releaseDate, not the short "20" or
  // release_date.
  EXPECT_EQ(catalog.series.items.front().year(), "1999");
}

// A long list is read in runs, yet a fault anywhere in it, however late,
// makes the whole list unreadable, as a tree reading would.
TEST(XtreamLoad, AFaultAnywhereInALongListMakesItUnreadable) {
  const ProviderFiles files = untidy_provider();
  const XtreamClient client = xtream_client_new("http://h:1", "u", "p");
  const std::string& movies = files.vod_streams;
  // Over 2 MiB, so the list spans several runs.
  ASSERT_GT(movies.size(), 2u << 20);
  // The last stream_id, so each fault lands near the end of the list.
  const size_t late = movies.rfind("\"stream_id\"");
  // Entries longer than a run: every comma between them ends one.
  const std::string long_entry = R"({"stream_id":1,"skipped":")" + std::string(1100 << 10, 'p') + R"("})";
  const std::string long_list = "[" + long_entry + "," + long_entry + "," + long_entry + "]";
  // Each list is paired with its expected movie count. Only long_list is valid, with 3 items. The
  // others carry a trailing comma, trailing text, a missing "]", a bad escape, a stray byte, deep
  // nesting, an empty element, a comma before "]" or a leading comma.
  const std::pair<std::string, size_t> lists[] = {
      {movies.substr(0, movies.size() - 1) + ",]", 0},
      {movies + "x", 0},
      {movies.substr(0, movies.size() - 1), 0},
      {std::string(movies).insert(late, R"("skipped":"\q",)"), 0},
      {std::string(movies).insert(late, "\"skipped\":\"\xC3\",\n"), 0},
      {std::string(movies).insert(late, "\"skipped\":" + std::string(130, '[') + std::string(130, ']') + ","), 0},
      {std::string(movies).insert(late, "\"skipped\":[1,,2],"), 0},
      {long_list, 3},
      {long_list.substr(0, long_list.size() - 1) + ", ]", 0},
      {"[," + long_list.substr(1), 0},
  };
  for (size_t i = 0; i < std::size(lists); ++i) {
    SavedAnswers answers = answers_of(files);
    answers["get_vod_streams"] = lists[i].first;
    Load load(client, saved_answers_fetch(answers));
    ASSERT_TRUE(load.result.ok()) << load.result.error();
    EXPECT_EQ(load.result->first.movies.items.size(), lists[i].second) << "list " << i;
    // A readable list reports "3 movies"; every faulty one reports "Not available".
    EXPECT_EQ(load.step(2).detail, lists[i].second ? "3 movies" : "Not available") << "list " << i;
  }
}

// Gives the program's own runs back when a test ends.
struct ProgramRuns {
  // Resetting in a destructor undoes the test's setting even when an ASSERT returns early.
  ~ProgramRuns() { set_list_run_bytes(0); }
};

// The cache text of a load's catalogue and the details of its list steps, or
// its failure.
std::string load_outcome(const XtreamClient& client, const SavedAnswers& answers) {
  Load load(client, saved_answers_fetch(answers));
  if (!load.result.ok()) return "failed: " + load.result.error();
  Catalog& catalog = load.result->first;
  catalog.fetched_at = 0;
  std::string outcome = catalog_to_json(catalog);
  for (size_t step = kLiveStep; step <= kSeriesStep; ++step) outcome += "\n" + load.step(step).detail;
  return outcome;
}

// Lists read in runs, wherever the runs are cut, load what reading them as
// one document loads, or fail as it fails.
TEST(XtreamLoad, RunsLoadWhatOneDocumentLoads) {
  ProgramRuns restore;
  const ProviderFiles files = untidy_provider({.live = 300, .movies = 700, .series = 150});
  const XtreamClient client = xtream_client_new("http://h:1", "u", "p");
  // Returns the offset just past a comma that starts an entry after the middle, so an inserted
  // entry lands between two others.
  auto middle_entry = [](const std::string& list) { return list.find(",{\"", list.size() / 2) + 1; };
  // Commas, brackets and escaped quotes and backslashes inside strings.
  const std::string odd =
      R"({"stream_id":6,"series_id":6,"name":"a,b],[{\"c\\","plot":"x\\\",y}","category_id":"1,2"},)";
  std::string odd_list = files.vod_streams;
  odd_list.insert(middle_entry(odd_list), odd);
  std::string broken_list = files.vod_streams;
  // The empty array element goes inside an entry past the middle, where a short run cuts the list.
  broken_list.insert(broken_list.find("\"stream_id\"", broken_list.size() / 2), "\"x\":[1,,2],");
  // Just over 4 MiB, where a long list's cost starts to show.
  std::string long_list = files.vod_streams;
  // The entries without their outer brackets are appended until the list passes 4 MiB.
  const std::string entries = files.vod_streams.substr(1, files.vod_streams.size() - 2);
  while (long_list.size() <= (size_t{4} << 20)) long_list.insert(long_list.size() - 1, "," + entries);

  const struct {
    const char* name;
    std::string list;
  } cases[] = {{"valid", files.vod_streams},
               {"odd entry", odd_list},
               {"broken in a run", broken_list},
               {"trailing comma", files.vod_streams.substr(0, files.vod_streams.size() - 1) + ",]"},
               {"just over the threshold", long_list}};
  for (const auto& list : cases) {
    SavedAnswers answers = answers_of(files);
    answers["get_vod_streams"] = list.list;
    // A run of SIZE_MAX reads the list in one pass; that outcome is the reference.
    set_list_run_bytes(SIZE_MAX);
    const std::string one_pass = load_outcome(client, answers);
    // Only these two lists must fail; the odd entry is valid despite its commas, brackets and
    // escapes.
    const bool broken = list.name == std::string_view("broken in a run") || list.name == std::string_view("trailing comma");
    EXPECT_EQ(one_pass.find("\nNot available\n") != std::string::npos, broken) << list.name;
    // Runs of 7 bytes, 3000 bytes and 0 (the program's own size) must give exactly the reference
    // text.
    for (size_t run_bytes : {size_t{7}, size_t{3000}, size_t{0}}) {
      set_list_run_bytes(run_bytes);
      EXPECT_EQ(load_outcome(client, answers), one_pass) << list.name << ", runs of " << run_bytes;
    }
  }
}

// Counts above 999 get a thousands comma, 1 takes the singular and 0 the plural, and each report
// marks its step Done.
TEST(XtreamLoad, StepCountText) {
  LoadProgress progress;
  progress_set_steps(progress, xtream_step_labels());
  report_step_count(progress, 1, 12408, "channel", "channels");
  report_step_count(progress, 2, 0, "movie", "movies");
  report_step_count(progress, 3, 1, "series", "series");
  auto steps = progress_snapshot(progress);
  EXPECT_EQ(steps[1].detail, "12,408 channels");
  EXPECT_EQ(steps[1].state, StepState::Done);
  EXPECT_EQ(steps[2].detail, "0 movies");
  EXPECT_EQ(steps[3].detail, "1 series");
  // A later report on the same step replaces its earlier text.
  report_step_count(progress, 1, 1, "channel", "channels");
  EXPECT_EQ(progress_snapshot(progress)[1].detail, "1 channel");
}

}  // namespace
}  // namespace kerno
