// The pure parts of playback control: addresses, picture modes, times from
// the player and the stall watchdog's decision.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "players/playback.hpp"

namespace kerno {
namespace {

TEST(Playback, HlsFormOfLiveAddresses) {
  struct Case {
    const char* url;
    std::optional<std::string> hls;
  } cases[] = {
      {"http://h:8080/live/a/b/123.ts", "http://h:8080/live/a/b/123.m3u8"},
      {"http://h/live/a/b/7.TS?t=1&x=2", "http://h/live/a/b/7.m3u8?t=1&x=2"},
      {"http://h/Live/A/b/7.Ts", std::nullopt},  // "/live/" is case-sensitive
      {"http://h/live/A/b/7.Ts", "http://h/live/A/b/7.m3u8"},
      {"http://h/LIVE/a/b/7.ts", std::nullopt},
      {"http://h/live/a/b/7.m3u8", std::nullopt},
      {"http://h/play/7.ts", std::nullopt},
      {"http://h/live/7.mp4?x=.ts", std::nullopt},  // the query is not the path
      {"http://h/live/7.ts?", "http://h/live/7.m3u8?"},
  };
  for (const Case& c : cases) EXPECT_EQ(hls_form(c.url), c.hls) << c.url;
}

TEST(Playback, StreamHost) {
  EXPECT_EQ(stream_host("http://Host:8080/live/x.ts"), "Host:8080");
  EXPECT_EQ(stream_host("host/live/x.ts"), "host");
  EXPECT_EQ(stream_host("http://host?x=1"), "host?x=1");
  EXPECT_EQ(stream_host("http://a://b/c"), "a");
  EXPECT_EQ(stream_host(""), "");
}

TEST(Playback, TimesFromThePlayerAreSafe) {
  EXPECT_EQ(player_seconds(std::nullopt), 0.0);
  EXPECT_EQ(player_seconds(std::numeric_limits<double>::quiet_NaN()), 0.0);
  EXPECT_EQ(player_seconds(std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(player_seconds(-3.0), 0.0);
  EXPECT_EQ(player_seconds(1e300), kMaxPlayerSeconds);
  EXPECT_EQ(player_seconds(12.5), 12.5);
}

TEST(Playback, SpeedTexts) {
  EXPECT_EQ(format_speed(1.0), "1");
  EXPECT_EQ(format_speed(1.25), "1.25");
  EXPECT_EQ(format_speed(4.0), "4");
  EXPECT_EQ(format_speed(0.25), "0.25");
}

TEST(Playback, SubtitlePositionForALift) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double lift, height;
    int64_t position;
  } cases[] = {
      {0, 740, 100},  {110, 740, 85}, {110, 600, 81}, {7, 740, 99},   {8, 740, 98},
      {900, 740, 0},  {-5, 740, 100}, {110, 0, 100},  {nan, 740, 100}, {110, nan, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(subtitle_position(c.lift, c.height), c.position) << c.lift << " of " << c.height;
}

TEST(Playback, AspectModes) {
  const AspectProperties fill = aspect_properties(AspectMode::Fill);
  EXPECT_STREQ(fill.button, "Fill");
  EXPECT_STREQ(fill.panscan, "1.0");
  EXPECT_STREQ(aspect_properties(AspectMode::Stretch).keepaspect, "no");
  EXPECT_STREQ(aspect_properties(AspectMode::Ratio4x3).aspect_override, "4:3");
}

}  // namespace
}  // namespace kerno
