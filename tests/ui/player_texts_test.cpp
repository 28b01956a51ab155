/*
 * Checks the player screen's pure text and layout helpers by feeding them edge values and
 * comparing exact output. The helpers cover time formatting, the transport line, the message over
 * the video, control visibility, side-panel labels, the sleep countdown, the failure dialog and
 * channel search. Stream information rows are built from a fake property reader backed by maps, so
 * each property can be present, empty, NaN or missing. Each test builds its own inputs and shares
 * no state with the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "app/stream_info.hpp"
#include "display/display.hpp"
#include "model/records.hpp"
#include "player_ui/player_texts.hpp"
#include "players/external_players.hpp"
#include "text/text.hpp"
#include "theme/icons.hpp"

namespace kerno {
namespace {

// Used to check that each formatter treats a non-number as zero or leaves a row out, rather than
// printing it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Seconds are truncated, not rounded: 59.9 gives 0:59 and 3599.9 stays 59:59. The hour field
// appears only from 3600 on. Negative values, NaN and minus infinity all read 0:00. The result for
// 1e300 is the fixed text listed.
TEST(PlayerTexts, PlaybackTime) {
  const std::pair<double, const char*> cases[] = {
      {0, "0:00"},       {59.9, "0:59"},     {65, "1:05"},          {600, "10:00"},      {3599, "59:59"},
      {3599.9, "59:59"}, {3600, "1:00:00"},  {36125, "10:02:05"},   {-5, "0:00"},        {kNaN, "0:00"},
      {-kInf, "0:00"},   {1e300, "5000000000000000:00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(format_playback_time(seconds), text) << seconds;
}

TEST(PlayerTexts, TransportTime) {
  struct Case {
    bool live;
    double position, duration;
    std::optional<float> drag;
    const char* text;
  };
  // A live stream shows only the time watched. On demand shows position and duration joined by two
  // spaces around the slash. A drag fraction replaces the position, so 0.5 of 7200 s gives 3600 s,
  // which reads 1:00:00. A duration of zero, NaN or a negative number gives empty text, even
  // during a drag.
  const Case cases[] = {
      {true, 65, 0, {}, "Watching for 1:05"},
      {true, -3, 0, {}, "Watching for 0:00"},
      {true, kNaN, 0, {}, "Watching for 0:00"},
      {false, 65, 7200, {}, "1:05  /  2:00:00"},
      {false, 65, 7200, 0.5f, "1:00:00  /  2:00:00"},  // the dragged time, not the position
      {false, -4, 7200, {}, "0:00  /  2:00:00"},
      {false, 65, 0, {}, ""},    // no duration known yet
      {false, 65, kNaN, {}, ""},
      {false, 65, -1, 0.5f, ""},
  };
  // The streamed expected text names the failing case.
  for (const Case& c : cases) EXPECT_EQ(transport_time_text(c.live, c.position, c.duration, c.drag), c.text) << c.text;
}

TEST(PlayerTexts, MessageOverTheVideo) {
  const std::optional<double> none;
  // The name is quoted verbatim, percent and hash signs included, and buffering does not change
  // the Opening message.
  EXPECT_EQ(osd_message(OsdState::Opening, false, 0, "BBC One", none), "Opening \u201C" "BBC One\u201D\u2026");
  EXPECT_EQ(osd_message(OsdState::Opening, true, 50, "50% ##HD", 3.0), "Opening \u201C" "50% ##HD\u201D\u2026");
  // With no time given, Reconnecting shows no counter even while buffering.
  EXPECT_EQ(osd_message(OsdState::Reconnecting, true, 0, "x", none), "Reconnecting\u2026");
  // The time tried so far, whole seconds.
  EXPECT_EQ(osd_message(OsdState::Reconnecting, false, 0, "x", 0.4), "Reconnecting\u2026  0:00");
  EXPECT_EQ(osd_message(OsdState::Reconnecting, false, 0, "x", 37.9), "Reconnecting\u2026  0:37");
  // The buffering percentage is clamped to 0 to 100, so 130 reads 100% and -7 reads 0%.
  EXPECT_EQ(osd_message(OsdState::Playing, true, 130, "x", none), "Buffering\u2026  100%");
  EXPECT_EQ(osd_message(OsdState::Playing, true, -7, "x", none), "Buffering\u2026  0%");
  EXPECT_EQ(osd_message(OsdState::Playing, true, 42, "x", 5.0), "Buffering\u2026  42%");
  // Playing without buffering, Finished and Failed have no message at all, whatever the other
  // arguments.
  EXPECT_EQ(osd_message(OsdState::Playing, false, 42, "x", none), std::nullopt);
  EXPECT_EQ(osd_message(OsdState::Finished, true, 42, "x", none), std::nullopt);
  EXPECT_EQ(osd_message(OsdState::Failed, false, 0, "x", 5.0), std::nullopt);
}

TEST(PlayerTexts, ControlsHideOnlyWhenPlayingIdle) {
  // Idle for 10.0 - 6.9 = 3.1 s, which is past the 3 s limit, so the controls hide.
  const ControlsInput idle{.now = 10.0, .last_activity = 6.9, .playing = true};
  EXPECT_FALSE(controls_visible(idle));
  struct Case {
    ControlsInput input;
    const char* why;
  };
  // Any one of these conditions keeps the controls up. Exactly 3.0 s idle is still shown, and a
  // NaN clock must fall toward visible.
  const Case shown[] = {
      {{.now = 10.0, .last_activity = 7.0, .playing = true}, "exactly 3 s"},
      {{.now = 10.0, .last_activity = 9.0, .playing = true}, "recent movement"},
      {{.now = 10.0, .last_activity = 0.0, .paused = true, .playing = true}, "paused"},
      {{.now = 10.0, .last_activity = 0.0, .playing = false}, "opening, finished or failed"},
      {{.now = 10.0, .last_activity = 0.0, .playing = true, .seeking = true}, "seeking"},
      {{.now = 10.0, .last_activity = 0.0, .playing = true, .panel_open = true}, "side panel"},
      {{.now = kNaN, .last_activity = 0.0, .playing = true}, "clock not a number"},
  };
  for (const Case& c : shown) EXPECT_TRUE(controls_visible(c.input)) << c.why;
}

TEST(PlayerTexts, PanelLabels) {
  // The argument is a fraction, so 1.0 reads 100% and 2.5 reads 250%.
  EXPECT_EQ(percent_text(1.0), "100%");
  EXPECT_EQ(percent_text(0.5), "50%");
  EXPECT_EQ(percent_text(2.5), "250%");
  const std::pair<double, const char*> speeds[] = {
      {0.5, "0.5\u00D7"}, {0.75, "0.75\u00D7"}, {1, "1\u00D7"}, {1.25, "1.25\u00D7"}, {2, "2\u00D7"}};
  for (const auto& [speed, text] : speeds) EXPECT_EQ(speed_label(speed), text);
  // A difference of 0.005 still counts as the same speed.
  EXPECT_TRUE(speed_matches(1.005, 1.0));
  EXPECT_TRUE(speed_matches(1.25, 1.25));
  EXPECT_FALSE(speed_matches(1.25, 1.0));
  // Delays get one decimal and a sign. -0.0, -0.04 and NaN all show as +0.0 s, and 1.25 shows as
  // +1.2 s.
  const std::pair<double, const char*> delays[] = {{0.0, "+0.0 s"}, {0.3, "+0.3 s"},  {-0.3, "-0.3 s"},
                                                   {-0.0, "+0.0 s"}, {-0.04, "+0.0 s"}, {kNaN, "+0.0 s"},
                                                   {1.25, "+1.2 s"}};
  for (const auto& [delay, text] : delays) EXPECT_EQ(delay_text(delay), text) << delay;
  // A delay of 0.0005 s counts as zero and cannot be reset; ±0.1 can.
  EXPECT_FALSE(delay_resettable(0.0005));
  EXPECT_TRUE(delay_resettable(0.1));
  EXPECT_TRUE(delay_resettable(-0.1));
  // The volume is rounded to a whole number in the tooltip.
  EXPECT_EQ(volume_tooltip(72.4), "Volume 72%  (Up / Down)");
  // The muted glyph appears when the player is muted or the volume is zero.
  EXPECT_EQ(mute_icon(false, 0.0), "🔇"_ui);
  EXPECT_EQ(mute_icon(true, 80.0), "🔇"_ui);
  EXPECT_EQ(mute_icon(false, 80.0), "🔊"_ui);
}

TEST(PlayerTexts, SleepCountdown) {
  // The countdown shows the deadline minus now, truncated: 5400 - 0.5 = 5399.5 s reads 1:29:59,
  // and 0.5 s left reads 0:00.
  EXPECT_EQ(sleep_countdown(100.0 + 5400.0, 100.0), "1:30:00");
  EXPECT_EQ(sleep_countdown(100.0 + 5400.0, 100.5), "1:29:59");
  EXPECT_EQ(sleep_countdown(159.0, 100.0), "0:59");
  EXPECT_EQ(sleep_countdown(100.5, 100.0), "0:00");
  // A deadline already passed reads 0:00, never a negative time.
  EXPECT_EQ(sleep_countdown(100.0, 130.0), "0:00");  // passed, not yet applied
}

TEST(PlayerTexts, DialogWordsAndWidth) {
  DetectedPlayers players;
  // With no player found the dialog names "another app"; when both are found, VLC wins over mpv.
  EXPECT_EQ(external_player_word(players), "another app");
  players.mpv = "/usr/bin/mpv";
  EXPECT_EQ(external_player_word(players), "mpv");
  players.vlc = "/usr/bin/vlc";
  EXPECT_EQ(external_player_word(players), "VLC");
  EXPECT_EQ(playback_error_title(true, false), "This channel couldn't be played");
  EXPECT_EQ(playback_error_title(false, false), "This video couldn't be played");
  // A film whose connection broke and never came back is headed so, not as an outage.
  EXPECT_EQ(playback_error_title(false, true), "The connection was lost");
  EXPECT_EQ(playback_error_lead(false, 0.0),
            "It may be offline right now, or your provider may be limiting how many streams you can watch at once.");
  // Here the film stopped at 754 s, which reads 12:34 in the lead.
  EXPECT_EQ(playback_error_lead(true, 754.0),
            "The video stopped at 12:34 and reconnecting didn't bring it back. Check your internet connection, then "
            "try again: it goes on from there.");
  // A 400 px window gives a 360 px dialog, and wide windows stop at 470 px.
  EXPECT_EQ(player_dialog_width(400.0f), 360.0f);
  EXPECT_EQ(player_dialog_width(1920.0f), 470.0f);
  // A window narrower than the margins still gets a positive width.
  EXPECT_GT(player_dialog_width(10.0f), 0.0f);
  EXPECT_GT(player_dialog_width(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(PlayerTexts, ChannelSearch) {
  auto item = [](const char* name) {
    return make_item({.name = name});
  };
  // The query is trimmed and lowercased.
  const std::string query = channel_query(" NEWS ");
  EXPECT_EQ(query, "news");
  EXPECT_TRUE(channel_matches_search(query, item("BBC News HD")));
  // Matching finds the query anywhere in the name, even inside a word.
  EXPECT_TRUE(channel_matches_search(query, item("SKYNEWS")));
  EXPECT_FALSE(channel_matches_search(query, item("Sport 1")));
  // A query of only white space, no-break space included, matches every channel.
  EXPECT_TRUE(channel_matches_search(channel_query("\u00A0\t"), item("Sport 1")));  // only white space: all
  // Case folding reaches beyond ASCII.
  EXPECT_TRUE(channel_matches_search(channel_query("ÇA"), item("Ça Nouvelles")));
}

// A player that answers from a map; a missing name is a failed read.
struct FakeProperties {
  // The transparent comparator lets find take a string_view without building a std::string.
  std::map<std::string, double, std::less<>> f64;
  std::map<std::string, int64_t, std::less<>> i64;
  std::map<std::string, std::string, std::less<>> text;
  // The lambdas capture this and look up the maps at each call, so the reader must not outlive the
  // fake.
  StreamProperties reader() const {
    return {[this](std::string_view name) -> std::optional<double> {
              auto found = f64.find(name);
              return found == f64.end() ? std::nullopt : std::optional(found->second);
            },
            [this](std::string_view name) -> std::optional<int64_t> {
              auto found = i64.find(name);
              return found == i64.end() ? std::nullopt : std::optional(found->second);
            },
            [this](std::string_view name) -> std::optional<std::string> {
              auto found = text.find(name);
              return found == text.end() ? std::nullopt : std::optional(found->second);
            }};
  }
};

TEST(PlayerTexts, StreamInfoRowsWithEveryPropertyReadable) {
  FakeProperties player;
  // Both frame rates are given to show that the estimated rate (25) is preferred over the
  // container's (50).
  player.f64 = {{"estimated-vf-fps", 25.0}, {"container-fps", 50.0}, {"video-bitrate", 4'500'000.0},
                {"demuxer-cache-duration", 12.34}};
  player.i64 = {{"frame-drop-count", 3}};
  player.text = {{"video-codec", "h264"}, {"hwdec-current", "vaapi"}, {"audio-codec-name", "aac"},
                 {"audio-params/channels", "stereo"}};
  // The expected row order is fixed. Bitrate gets two decimals in Mb/s, the buffer one decimal
  // (12.34 reads 12.3 s), and a hardware decoder's name goes in parentheses.
  const std::vector<StreamInfoRow> expected = {
      {"Video", "1280\u00D7720 @ 25.00 fps"}, {"Codec", "h264"},   {"Bitrate", "4.50 Mb/s"},
      {"Decoding", "Hardware (vaapi)"},        {"Audio", "aac stereo"}, {"Buffer", "12.3 s"},
      {"Dropped", "3 frames"}};
  EXPECT_EQ(stream_info_rows(player.reader(), std::pair<int64_t, int64_t>{1280, 720}), expected);

  for (const auto& [count, shown] : {std::pair<int64_t, const char*>{0, "0 frames"}, {1, "1 frame"}, {12345, "12,345 frames"}}) {
    player.i64 = {{"frame-drop-count", count}};
    // Dropped is the last row; 1 takes the singular and 12345 gets a thousands separator.
    EXPECT_EQ(stream_info_rows(player.reader(), std::nullopt).back(), (StreamInfoRow{"Dropped", shown})) << count;
  }
}

TEST(PlayerTexts, StreamInfoRowsLeaveOutWhatCannotBeRead) {
  FakeProperties player;
  // Nothing readable: only the decoder row, as software.
  EXPECT_EQ(stream_info_rows(player.reader(), std::nullopt),
            (std::vector<StreamInfoRow>{{"Decoding", "Software"}}));

  // The container rate stands in when no estimate exists, and a NaN bitrate drops the Bitrate row.
  player.f64 = {{"container-fps", 29.97}, {"video-bitrate", kNaN}};
  // An empty codec drops the Codec row, and a decoder of "no" reads Software.
  player.text = {{"video-codec", ""}, {"hwdec-current", "no"}, {"audio-codec-name", "opus"}};
  const std::vector<StreamInfoRow> fallback = {
      {"Video", "640\u00D7360 @ 29.97 fps"}, {"Decoding", "Software"}, {"Audio", "opus "}};
  EXPECT_EQ(stream_info_rows(player.reader(), std::pair<int64_t, int64_t>{640, 360}), fallback);

  player.f64.clear();
  // With no rate the Video row is the size alone, and an empty audio codec drops the Audio row.
  player.text = {{"hwdec-current", ""}, {"audio-codec-name", ""}};
  EXPECT_EQ(stream_info_rows(player.reader(), std::pair<int64_t, int64_t>{640, 360}),
            (std::vector<StreamInfoRow>{{"Video", "640\u00D7360"}, {"Decoding", "Software"}}));
}

}  // namespace
}  // namespace kerno
