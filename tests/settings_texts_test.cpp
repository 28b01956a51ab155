#include <gtest/gtest.h>

#include "app/settings_texts.hpp"

namespace kerno {
namespace {

std::string hint_of(const std::vector<PlayerChoiceRow>& rows, PlayerChoice choice) {
  for (const auto& row : rows) {
    if (row.value == choice) return row.hint;
  }
  return "(no row)";
}

TEST(PlayerChoiceRows, SixRowsInOrderWithTheirLabels) {
  const auto rows = player_choice_rows(true, std::nullopt, {});
  std::vector<std::string_view> labels;
  for (const auto& row : rows) labels.push_back(row.label);
  EXPECT_EQ(labels, (std::vector<std::string_view>{"Automatic", "Built-in player", "VLC media player", "mpv",
                                                  "Another program", "System default app"}));
  EXPECT_EQ(hint_of(rows, PlayerChoice::Builtin), "Plays inside the app, with a mini player while you browse.");
  EXPECT_EQ(hint_of(rows, PlayerChoice::Custom), "Choose any video player installed on this computer.");
}

TEST(PlayerChoiceRows, HintsFollowWhatWasFound) {
  const DetectedPlayers none;
  const DetectedPlayers both{"/usr/bin/vlc", "/usr/bin/mpv"};
  const DetectedPlayers mpv_only{std::nullopt, "/snap/bin/mpv"};
  struct Case {
    const char* name;
    bool builtin;
    std::optional<std::string> error;
    DetectedPlayers players;
    std::string automatic, builtin_hint, vlc, mpv;
  };
  const Case cases[] = {
      {"nothing at all", false, "libmpv.so.2 could not be loaded", none,
       "Recommended. Uses VLC or mpv when installed. Neither was found.",
       "Unavailable: libmpv.so.2 could not be loaded", "Not installed", "Not installed"},
      {"built-in beats both", true, std::nullopt, both, "Recommended. Uses the built-in player.",
       "Plays inside the app, with a mini player while you browse.", "Found: /usr/bin/vlc", "Found: /usr/bin/mpv"},
      {"VLC before mpv", false, "no", both, "Recommended. Uses VLC.", "Unavailable: no", "Found: /usr/bin/vlc",
       "Found: /usr/bin/mpv"},
      {"mpv alone", false, "no", mpv_only, "Recommended. Uses mpv.", "Unavailable: no", "Not installed",
       "Found: /snap/bin/mpv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = player_choice_rows(c.builtin, c.error, c.players);
    EXPECT_EQ(hint_of(rows, PlayerChoice::Auto), c.automatic);
    EXPECT_EQ(hint_of(rows, PlayerChoice::Builtin), c.builtin_hint);
    EXPECT_EQ(hint_of(rows, PlayerChoice::Vlc), c.vlc);
    EXPECT_EQ(hint_of(rows, PlayerChoice::Mpv), c.mpv);
  }
}

TEST(DownloadDisplay, WholePercentsNeverAboveAHundred) {
  struct Case {
    uint64_t received, total;
    std::string text;
    float fraction;
  };
  const Case cases[] = {
      {0, 0, "Downloading\xE2\x80\xA6", 0.0f},
      {5'000, 0, "Downloading\xE2\x80\xA6", 0.0f},
      {0, 1'000, "Downloading\xE2\x80\xA6 0%", 0.0f},
      {999, 1'000, "Downloading\xE2\x80\xA6 99%", 0.99f},
      {1'000, 1'000, "Downloading\xE2\x80\xA6 100%", 1.0f},
      {1'500, 1'000, "Downloading\xE2\x80\xA6 100%", 1.0f},
      {UINT64_MAX - 1, UINT64_MAX, "Downloading\xE2\x80\xA6 99%", 0.99f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.total));
    const DownloadDisplay shown = download_display(c.received, c.total);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_FLOAT_EQ(shown.fraction, c.fraction);
  }
}

TEST(ShortcutRows, UpDownStandsForChannelsAndVolume) {
  EXPECT_EQ(kShortcutRows.front().keys, "Ctrl + F");
  EXPECT_EQ(kShortcutRows.back().action, "Stream info");
  int up_down = 0;
  for (const auto& row : kShortcutRows) up_down += row.keys == "Up / Down" ? 1 : 0;
  EXPECT_EQ(up_down, 2);
}

}  // namespace
}  // namespace kerno
