#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/playlist_texts.hpp"
#include "app/presentable.hpp"
#include "support/app_fakes.hpp"
#include "support/secret_links.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

LoadStep step(StepState state, uint64_t received, uint64_t expected, std::string detail = "") {
  LoadStep made;
  made.label = "Live TV";
  made.state = state;
  made.received = received;
  made.expected = expected;
  made.detail = std::move(detail);
  return made;
}

TEST(LoadingTexts, StepStatusFollowsStateAndBytes) {
  struct Case {
    LoadStep step;
    const char* text;
  } cases[] = {
      {step(StepState::Waiting, 0, 0, "ignored"), "Waiting"},
      {step(StepState::Running, 0, 0), "Connecting…"},
      {step(StepState::Running, 0, 500, "Checking your subscription"), "Checking your subscription"},
      {step(StepState::Running, 512, 0), "Downloading 1 KB…"},
      {step(StepState::Running, 5 * 1024 + 1000, 0), "Downloading 5 KB…"},
      {step(StepState::Running, 3'670'016, 10'485'760), "3.5 MB of 10.0 MB · 35%"},
      // More than expected: the received size twice and never above 98 %.
      {step(StepState::Running, 2'097'152, 1'048'576), "2.0 MB of 2.0 MB · 98%"},
      {step(StepState::Done, 10, 10), ""},
      {step(StepState::Done, 10, 10, "1,234 channels"), "1,234 channels"},
      {step(StepState::Failed, 0, 0, "Not available"), "Not available"},
      // A detail that quotes an address names its server only.
      {step(StepState::Failed, 0, 0, "(http://tv.example/get.php?username=a#password=secret)"), "(http://tv.example"},
      {step(StepState::Running, 0, 0, "http://tv.example:80//live/a/secret/1.ts"), "http://tv.example:80"},
  };
  for (const Case& c : cases) EXPECT_EQ(step_status_text(c.step), c.text) << c.text;
}

TEST(LoadingTexts, SizesPercentAndClock) {
  EXPECT_EQ(load_size_text(0), "1 KB");
  EXPECT_EQ(load_size_text(1'048'575), "1023 KB");
  EXPECT_EQ(load_size_text(1'048'576), "1.0 MB");
  EXPECT_EQ(step_percent(1, 0), 0);
  EXPECT_EQ(step_percent(349, 1000), 35);
  EXPECT_EQ(step_percent(5000, 1000), 98);
  EXPECT_EQ(elapsed_text(0), "0:00");
  EXPECT_EQ(elapsed_text(65), "1:05");
  EXPECT_EQ(elapsed_text(3600), "60:00");
  EXPECT_EQ(elapsed_text(-5), "0:00");

  const MonotonicTime start(std::chrono::hours(10));
  EXPECT_EQ(elapsed_seconds(start, start + std::chrono::milliseconds(65'900)), 65);
  // A start in the future (a clock that jumped) counts as no time at all.
  EXPECT_EQ(elapsed_seconds(start + std::chrono::seconds(30), start), 0);
}

TEST(PlaylistCardTexts, SourceAndDetailLines) {
  Playlist login = testing::xtream_playlist(1, "http://tv.example:8080", "TV");
  EXPECT_EQ(playlist_source_line(login), "Xtream Codes  ·  user @ tv.example:8080");
  // A link with credentials in its authority shows only the host.
  Playlist link = testing::link_playlist(2, "http://anna:secret@lists.example/a.m3u?password=x");
  EXPECT_EQ(playlist_source_line(link), "M3U link  ·  lists.example");
  EXPECT_EQ(playlist_source_line(testing::file_playlist(3, "/tv/a.m3u")), "M3U file  ·  /tv/a.m3u");

  const int64_t now = 1'800'000'000;
  EXPECT_EQ(playlist_detail_line(login, nullptr, now), "");
  Catalog catalog = testing::sample_catalog(12'345, 2, 1, now - 7200);
  EXPECT_EQ(playlist_detail_line(login, &catalog, now), "12,345 channels · 2 movies · 1 series  ·  updated 2 h ago");
  login.account = Account{"Active", std::nullopt, "2", ""};
  EXPECT_EQ(playlist_detail_line(login, nullptr, now), "0 of 2 connections in use");
  login.account->max_connections.clear();
  EXPECT_EQ(playlist_detail_line(login, nullptr, now), "");
  login.account->expires = now;
  EXPECT_TRUE(playlist_detail_line(login, nullptr, now).starts_with("expires ")) << playlist_detail_line(login, nullptr, now);
}

// The card names a login's server as the failure sentence does: as typed
// when it can't be read as an address, never "…" for that, never a password.
TEST(PlaylistCardTexts, TheServerShowsAsTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not a url at all", "u @ not a url at all"},
      {"tv.example:8080/get.php", "u @ tv.example:8080"},
      {"http://tv.example:80x/a", "u @ tv.example:80x"},
      {"http://joe:Pa55wordX@tv.example:8080", "u @ tv.example:8080"},
      // An "@" where no host can be read may hide a login: nothing of it shows.
      {"http://joe:Pa55word/X@tv.example/list", "u @ \u2026"},
  };
  for (const auto& [typed, shown] : cases) {
    Playlist login;
    login.id = 1;
    login.source = XtreamSource{normalize_server_url(typed), "u", "Pa55wordX"};
    EXPECT_EQ(playlist_source_line(login), "Xtream Codes  \u00B7  " + shown) << typed;
    // The failure sentence names the same server.
    const std::string sentence = presentable_text("Couldn't reach (" + normalize_server_url(typed) + ": Failed)");
    EXPECT_NE(sentence.find(shown.substr(4)), std::string::npos) << sentence;
  }
  for (const std::string& link : testing::secret_links("tv.example:8080")) {
    const std::string line = playlist_source_line(testing::link_playlist(2, link));
    EXPECT_EQ(line, "M3U link  \u00B7  tv.example:8080") << link;
  }
  EXPECT_EQ(playlist_source_line(testing::link_playlist(2, "not a url at all")), "M3U link  \u00B7  not a url at all");
}

TEST(EditorForms, NewAndEditForms) {
  const PlaylistForm fresh = new_form_on(SourceKind::Link);
  EXPECT_EQ(fresh.kind, SourceKind::Link);
  EXPECT_FALSE(fresh.edit_id);
  EXPECT_FALSE(fresh.show_password);
  EXPECT_EQ(editor_title(fresh), "Add your playlist");

  const PlaylistForm login = edit_form_from_playlist(testing::xtream_playlist(4, "http://tv.example", "TV"));
  EXPECT_EQ(login.kind, SourceKind::Login);
  EXPECT_EQ(login.edit_id, 4u);
  EXPECT_EQ(login.server, "http://tv.example");
  EXPECT_EQ(login.password, "pass");
  EXPECT_FALSE(login.show_password);
  EXPECT_EQ(editor_title(login), "Edit playlist");

  const PlaylistForm file = edit_form_from_playlist(testing::file_playlist(5, "/tv/a.m3u", "F"));
  EXPECT_EQ(file.kind, SourceKind::File);
  EXPECT_EQ(file.path, "/tv/a.m3u");
  EXPECT_TRUE(file.url.empty() && file.server.empty() && file.username.empty() && file.password.empty());

  const PlaylistForm link = edit_form_from_playlist(testing::link_playlist(6, "http://tv.example/a.m3u?pw=b"));
  EXPECT_EQ(link.kind, SourceKind::Link);
  EXPECT_EQ(link.url, "http://tv.example/a.m3u?pw=b");
  EXPECT_EQ(link.saved_url, link.url);  // shown masked while it stands
}

// The link field's three states: whole, masked until asked for, shown.
TEST(EditorForms, TheLinkFieldMasksOnlyASavedLinkThatMayHoldALogin) {
  PlaylistForm fresh = new_form_on(SourceKind::Link);
  fresh.url = "http://tv.example/get.php?username=joe&password=x";
  EXPECT_EQ(link_field(fresh), LinkField::Whole);  // typed by the user

  for (const char* plain : {"http://127.0.0.1:45969/list.m3u", "https://tv.example", "http://tv.example:8080/",
                            "http://tv.example/World_TV-2.M3U8"}) {
    EXPECT_FALSE(link_may_hold_login(plain)) << plain;
    EXPECT_EQ(masked_link(plain), plain);
    EXPECT_EQ(link_field(edit_form_from_playlist(testing::link_playlist(6, plain))), LinkField::Whole) << plain;
  }
  std::vector<std::string> secret = testing::secret_links("tv.example:8080");
  for (const char* more : {"http://tv.example/Pa55word.m3u?x", "http://tv.example/a/list.m3u", "http://tv.example/list",
                           "http://tv.example/a%20b.m3u", "http://tv.example/a1b2c3d4e5.m3u", "HTTP://tv.example/a.m3u",
                           "http://tv.example/list.m3u#pw", "http://joe@tv.example/list.m3u",
                           "http://tv.example/a-very-long-name-that-a-token-could-be-made-of.m3u"})
    secret.push_back(more);
  for (const std::string& link : secret) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(link_may_hold_login(link));
    PlaylistForm form = edit_form_from_playlist(testing::link_playlist(6, link));
    EXPECT_EQ(link_field(form), LinkField::Masked);
    form.show_password = true;  // clicked, or the eye
    EXPECT_EQ(link_field(form), LinkField::Shown);
    form.url += "x";  // typed into, then masked again by the eye: what was typed stays in sight
    form.show_password = false;
    EXPECT_EQ(link_field(form), LinkField::Shown);
  }
}

struct PairingCard : ::testing::Test {
  testing::TempDataDir dir;
  testing::AppHarness harness;
  std::unique_ptr<App> app = harness.start(Store{});
};

TEST_F(PairingCard, CodeAndAddressTexts) {
  EXPECT_EQ(format_device_code("ABCDEF"), "ABC-DEF");
  EXPECT_EQ(format_device_code("ABCDEFG"), "ABCDEFG");
  EXPECT_EQ(pairing_page_text("https://kerno.example"), "kerno.example/playlist");
  EXPECT_EQ(pairing_page_text("http://127.0.0.1:8080"), "127.0.0.1:8080/playlist");
}

TEST_F(PairingCard, TheWaitingNoteSaysItTriesAgainAndMentionsALinkOnlyBelowOne) {
  EXPECT_EQ(pairing_waiting_note(false, true),
            "This needs an internet connection. You can still paste your link above.");
  EXPECT_EQ(pairing_waiting_note(false, false), "This needs an internet connection.");
  EXPECT_EQ(pairing_waiting_note(true, true),
            "No answer yet: trying again every few seconds. This needs an internet connection. You can still paste "
            "your link above.");
  EXPECT_EQ(pairing_waiting_note(true, false),
            "No answer yet: trying again every few seconds. This needs an internet connection.");
}

TEST_F(PairingCard, QrCodeIsEncodedOncePerAddress) {
  const Device device{"ABCDEF", "1234"};
  const QrMatrix* first = app->pairing_qr(device);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, *make_qr(phone_playlist_url(app->env().service_base, device)));
  // Successive frames draw the kept code: marked here, the mark stays.
  const_cast<QrMatrix*>(first)->modules.assign(first->modules.size(), 0);
  EXPECT_EQ(app->pairing_qr(device), first);
  EXPECT_EQ(std::count(first->modules.begin(), first->modules.end(), 1), 0);
  // A changed device gets a new one.
  const Device other{"XYZ987", "5678"};
  const QrMatrix* renewed = app->pairing_qr(other);
  ASSERT_NE(renewed, nullptr);
  EXPECT_EQ(*renewed, *make_qr(phone_playlist_url(app->env().service_base, other)));
}

TEST_F(PairingCard, SyncsEveryFourSecondsWhileShownAndAsksForFrames) {
  app->device_sync_running = false;
  harness.jobs->jobs.clear();
  app->last_device_sync = harness.clock->instant;
  for (int second = 1; second <= 8; ++second) {
    harness.clock->advance(std::chrono::seconds(1));
    app->begin_frame(second, {});
    app->pairing_card_visible();
    // The card keeps frames coming at least every 4 s while it shows.
    EXPECT_LE(app->end_frame(second), std::chrono::milliseconds(4000));
    // A sync answered at once: the next may start.
    app->device_sync_running = false;
  }
  // Started at 4 s and at 8 s.
  EXPECT_EQ(harness.jobs->count(JobKind::DeviceSync), 2u);
}

}  // namespace
}  // namespace kerno
