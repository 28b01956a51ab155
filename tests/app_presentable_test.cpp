// What an address shows of itself wherever it reaches the user: its server
// alone in sentences, notices and the test report; its server and dots in a
// field that holds a saved link.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/app.hpp"
#include "app/presentable.hpp"
#include "support/app_fakes.hpp"
#include "support/secret_links.hpp"
#include "support/temp_data_dir.hpp"
#include "util/test_report.hpp"

namespace kerno {
namespace {

using testing::kLinkPassword;

const std::string kMasked = "/\u2022\u2022\u2022\u2022\u2022\u2022";

TEST(Presentable, SentencesNameTheServerOfEachAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Couldn't reach the server. (http://joe:pw@tv.example:8080/get.php?password=x: Connection Failed: refused)",
       "Couldn't reach the server. (http://tv.example:8080 Connection Failed: refused)"},
      // A server alone keeps the sentence's punctuation.
      {"(http://tv.example:8080: Dns Failed: Could not resolve host: tv.example)",
       "(http://tv.example:8080: Dns Failed: Could not resolve host: tv.example)"},
      {"From https://a.example/x?y and rtmp://b.example:1935/live/k, (udp://c.example).",
       "From https://a.example and rtmp://b.example:1935 (udp://c.example)."},
      {"at HTTP://u:p@Tv.Example:80.", "at http://Tv.Example:80."},
      {"(1http://tv.example/a)", "(1http://tv.example"},
      {"://tv.example/a b", "tv.example b"},
      {"Kerno doesn't open file:// addresses.", "Kerno doesn't open file:// addresses."},
      {"no address here", "no address here"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(presentable_text(text), shown) << text;
    EXPECT_EQ(presentable_text(shown), shown) << shown;  // once is enough
  }
}

TEST(Presentable, SavedLinksShowTheirServerAndDots) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://tv.example:8080/get.php?username=joe&password=x", "http://tv.example:8080" + kMasked},
      {"http://joe:x@tv.example", "http://tv.example" + kMasked},
      {"https://tv.example/lists/list.m3u", "https://tv.example" + kMasked},
      {"http://joe:pa/ss@tv.example/list", "http://\u2026" + kMasked},
      // Nothing to hide.
      {"http://tv.example:8080", "http://tv.example:8080"},
      {"http://tv.example/", "http://tv.example/"},
      {"https://tv.example/list.m3u", "https://tv.example/list.m3u"},
  };
  for (const auto& [link, shown] : cases) EXPECT_EQ(masked_link(link), shown) << link;
}

// Every form a login takes in a link, quoted in a sentence or held in a
// field: none survives.
TEST(Presentable, NoFormOfLoginSurvives) {
  for (const std::string& link : testing::secret_links("tv.example:8080")) {
    SCOPED_TRACE(link);
    const std::string shown = presentable_text(
        "Couldn't reach the server. Check the address and your internet connection. (" + link + ": Connection Failed)");
    EXPECT_EQ(shown.find(kLinkPassword), std::string::npos) << shown;
    EXPECT_TRUE(shown.starts_with(
        "Couldn't reach the server. Check the address and your internet connection. (http://tv.example:8080"))
        << shown;
    EXPECT_EQ(masked_link(link), "http://tv.example:8080" + kMasked);
  }
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whatever sentence a load, a notice or the player brings, quoting a link in
// any form: the failed page's text, the notices and the test report name
// its server only.
TEST(Presentable, NoPasswordReachesTheFailedPageANoticeOrTheReport) {
  testing::TempDataDir dir;
  const std::filesystem::path report = dir.path() / "report.txt";
  ::setenv("KERNO_TEST_REPORT_FILE", report.c_str(), 1);
  if (!test_report::active()) GTEST_SKIP() << "the report was opened before this test, or the build writes none";
  testing::AppHarness harness;
  Store store;
  store.playlists = {testing::link_playlist(1, "http://tv.example:8080/list.m3u")};
  store.active = 1;
  std::unique_ptr<App> app = harness.start(store);

  double now = 1.0;
  for (const std::string& link : testing::secret_links("tv.example:8080")) {
    SCOPED_TRACE(link);
    const std::string sentence = "Couldn't load (" + link + ": Connection Failed)";
    app->catalog.reset();
    app->refresh_playlist();
    app->sender().send(msg::PlaylistLoaded{fail(sentence), 1, false, false, app->loading->load_number});
    app->drain_messages();
    ASSERT_TRUE(app->load_error);
    EXPECT_EQ(app->load_error->find(kLinkPassword), std::string::npos) << *app->load_error;
    EXPECT_NE(app->load_error->find("http://tv.example:8080"), std::string::npos) << *app->load_error;

    app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(1, 0, 0));
    app->refresh_playlist();
    app->sender().send(msg::PlaylistLoaded{fail(sentence), 1, false, false, app->loading->load_number});
    app->drain_messages();
    app->push_toast(sentence, ToastKind::Info);
    for (const Toast& toast : app->toasts) EXPECT_EQ(toast.text.find(kLinkPassword), std::string::npos) << toast.text;

    harness.player->events.push_back({MpvEventKind::Failed, sentence});
    app->play_item(make_item({.key = "x", .kind = ItemKind::Movie, .name = "X", .url = link}), "");
    now += 1.0;
    app->begin_frame(now, {});
    app->end_frame(now);
    ASSERT_EQ(app->now_playing->status.state, PlaybackState::Failed);
  }
  const std::string written = file_text(report);
  EXPECT_NE(written.find("event load failed Couldn't load (http://tv.example:8080"), std::string::npos) << written;
  EXPECT_NE(written.find("notice Error Couldn't update the playlist."), std::string::npos) << written;
  EXPECT_NE(written.find("event playback failed Couldn't load (http://tv.example:8080"), std::string::npos) << written;
  EXPECT_EQ(written.find(kLinkPassword), std::string::npos) << written;
  ::unsetenv("KERNO_TEST_REPORT_FILE");
}

}  // namespace
}  // namespace kerno
