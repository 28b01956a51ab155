// The pure parts of playback control: addresses, picture modes, times from
// the player, the stall watchdog's decision and the words for a failed stream.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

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

TEST(Playback, PictureMarginBesideAPanel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double room, width;
    const char* margin;
  } cases[] = {
      {402, 1280, "0.314"}, {402, 960, "0.419"}, {0, 1280, "0"},  {402, 0, "0"},
      {2000, 960, "0.900"}, {-5, 960, "0"},      {nan, 960, "0"}, {402, nan, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(picture_right_margin(c.room, c.width), c.margin) << c.room << " of " << c.width;
}

TEST(Playback, AspectModes) {
  const AspectProperties fill = aspect_properties(AspectMode::Fill);
  EXPECT_STREQ(fill.button, "Fill");
  EXPECT_STREQ(fill.panscan, "1.0");
  EXPECT_STREQ(aspect_properties(AspectMode::Stretch).keepaspect, "no");
  EXPECT_STREQ(aspect_properties(AspectMode::Ratio4x3).aspect_override, "4:3");
}

// A live stream watched for a while: 100 frames, at 50 s of its clock, both
// watches last sampled at GUI time 10, the clock seen moving.
StallSnapshot watched_snapshot() {
  StallSnapshot snapshot;
  snapshot.frames = 100;
  snapshot.at = 10.0;
  snapshot.position = 50.0;
  snapshot.clock_position = 50.0;
  snapshot.clock_since = 10.0;
  snapshot.clock_watching = true;
  snapshot.clock_moved = true;
  return snapshot;
}

StallView playing_view(uint64_t frames, double now, double position) {
  StallView view;
  view.live_playing = true;
  view.has_video = true;
  view.painted = true;
  view.frames = frames;
  view.now = now;
  view.position = position;
  return view;
}

TEST(Playback, StallVerdicts) {
  struct Case {
    const char* name;
    StallView view;
    StallVerdict verdict;
    std::function<void(StallSnapshot&, StallView&)> tweak = {};
  };
  const std::vector<Case> cases = {
      {"new pictures drawn", playing_view(101, 11, 51), StallVerdict::EarnBack},
      {"new pictures, not drawn", playing_view(101, 11, 51), StallVerdict::Fine,
       [](StallSnapshot&, StallView& v) { v.painted = false; }},
      {"picture frozen, clock on 3 s over 4 s", playing_view(100, 14, 53), StallVerdict::FrozenPicture},
      {"picture frozen, clock on 2.9 s", playing_view(100, 20, 52.9), StallVerdict::Fine},
      {"picture frozen for 3.9 s", playing_view(100, 13.9, 55), StallVerdict::Fine},
      {"picture frozen while buffering", playing_view(100, 20, 55), StallVerdict::Fine,
       [](StallSnapshot&, StallView& v) { v.buffering = true; }},
      {"picture frozen without a video size", playing_view(100, 20, 55), StallVerdict::Fine,
       [](StallSnapshot&, StallView& v) { v.has_video = false; }},
      {"clock still 8 s while buffering (nothing arrives)", playing_view(100, 18, 50), StallVerdict::ClockStopped,
       [](StallSnapshot&, StallView& v) { v.buffering = true; }},
      {"clock still 8 s, pictures drawn meanwhile", playing_view(140, 18, 50), StallVerdict::ClockStopped},
      {"clock still 7.9 s", playing_view(100, 17.9, 50), StallVerdict::Fine},
      {"clock still 8 s, paused", playing_view(100, 18, 50), StallVerdict::Fine,
       [](StallSnapshot&, StallView& v) { v.paused = true; }},
      {"clock still 8 s, not drawn (hidden)", playing_view(100, 18, 50), StallVerdict::Fine,
       [](StallSnapshot&, StallView& v) { v.painted = false; }},
      {"clock still 14.9 s before its first move (a slow start)", playing_view(100, 24.9, 50), StallVerdict::Fine,
       [](StallSnapshot& s, StallView&) { s.clock_moved = false; }},
      {"clock still 15 s before its first move", playing_view(100, 25, 50), StallVerdict::ClockStopped,
       [](StallSnapshot& s, StallView&) { s.clock_moved = false; }},
      {"clock jumped back: it moved", playing_view(100, 30, 2), StallVerdict::Fine},
      {"first frame watched: the clock watch starts", playing_view(100, 30, 50), StallVerdict::Fine,
       [](StallSnapshot& s, StallView&) { s.clock_watching = false; }},
      {"opening, not playing", playing_view(100, 30, 50), StallVerdict::Fine,
       [](StallSnapshot&, StallView& v) { v.live_playing = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StallSnapshot snapshot = watched_snapshot();
    StallView view = c.view;
    if (c.tweak) c.tweak(snapshot, view);
    const StallCheck check = stall_verdict(snapshot, view);
    EXPECT_EQ(check.verdict, c.verdict);
  }
}

TEST(Playback, StallSnapshotsAfterEachVerdict) {
  // A frozen picture: the next reload needs 4 s and 3 s of clock from now.
  StallCheck frozen = stall_verdict(watched_snapshot(), playing_view(100, 14, 53));
  EXPECT_EQ(frozen.next.at, 14.0);
  EXPECT_EQ(frozen.next.position, 0.0);
  EXPECT_EQ(frozen.next.frames, 100u);

  // A stopped clock starts its watch anew, as for a stream just opened.
  StallView still = playing_view(100, 18, 50);
  StallCheck stopped = stall_verdict(watched_snapshot(), still);
  EXPECT_FALSE(stopped.next.clock_watching);
  EXPECT_FALSE(stopped.next.clock_moved);

  // A clock that jumped back counts from there: 8 s still make a stop.
  StallCheck jumped = stall_verdict(watched_snapshot(), playing_view(100, 30, 2));
  EXPECT_EQ(jumped.next.clock_position, 2.0);
  EXPECT_EQ(jumped.next.clock_since, 30.0);
  EXPECT_TRUE(jumped.next.clock_moved);
  EXPECT_EQ(stall_verdict(jumped.next, playing_view(100, 37.9, 2)).verdict, StallVerdict::Fine);
  EXPECT_EQ(stall_verdict(jumped.next, playing_view(100, 38, 2)).verdict, StallVerdict::ClockStopped);

  // A pause holds the clock watch: after it the stream has its 8 s again.
  StallView paused = playing_view(100, 60, 50);
  paused.paused = true;
  StallCheck after_pause = stall_verdict(watched_snapshot(), paused);
  after_pause = stall_verdict(after_pause.next, playing_view(100, 61, 50));
  EXPECT_EQ(after_pause.verdict, StallVerdict::Fine);
  EXPECT_EQ(stall_verdict(after_pause.next, playing_view(100, 68.9, 50)).verdict, StallVerdict::Fine);
  EXPECT_EQ(stall_verdict(after_pause.next, playing_view(100, 69, 50)).verdict, StallVerdict::ClockStopped);

  // Opening again forgets that the clock had moved: the slow-start grace returns.
  StallView opening = playing_view(100, 70, 0);
  opening.live_playing = false;
  StallCheck reopened = stall_verdict(watched_snapshot(), opening);
  EXPECT_FALSE(reopened.next.clock_moved);
}

TEST(Playback, PlayersOpenNetworkStreamsAndChosenFiles) {
  constexpr StreamOrigin kNetwork = StreamOrigin::Network;
  constexpr StreamOrigin kFile = StreamOrigin::ChosenFile;
  auto online = [](std::string what) { return "Kerno doesn't open " + what + " from a playlist that came over the network."; };
  auto local = [](std::string scheme) {
    return "Kerno doesn't open " + scheme + ":// addresses, only network streams and files on this computer.";
  };
  const std::string path = online("files on this computer");
  struct Case {
    const char* url;
    StreamOrigin origin;
    std::optional<std::string> refused;
  } cases[] = {
      {"http://tv.example:8080/live/u/p/1.ts", kNetwork, std::nullopt},
      {"HTTPS://tv.example/1.m3u8", kNetwork, std::nullopt},
      {"rtmp://tv.example/live/1", kNetwork, std::nullopt},
      {"rtmps://tv.example/live/1", kNetwork, std::nullopt},
      {"rtsp://tv.example/1", kNetwork, std::nullopt},
      {"rtp://239.0.0.1:5004", kNetwork, std::nullopt},
      {"udp://@239.0.0.1:1234", kNetwork, std::nullopt},
      {"mms://tv.example/1", kNetwork, std::nullopt},
      {"mmsh://tv.example/1", kNetwork, std::nullopt},
      {"srt://tv.example:9000", kNetwork, std::nullopt},
      {"http://tv.example/1.ts", kFile, std::nullopt},
      // A provider never makes the player read this computer's files.
      {"file:///etc/passwd", kNetwork, online("file:// addresses")},
      {"FILE:///etc/passwd", kNetwork, online("file:// addresses")},
      {"/etc/passwd", kNetwork, path},
      {"C:\\Users\\ana\\clip.ts", kNetwork, path},
      // The player reads an address with a space first as a path.
      {" http://tv.example/1.ts", kNetwork, path},
      {"1http://tv.example/1.ts", kNetwork, path},
      // Nor its other inputs, from any playlist.
      {"av://lavfi:anullsrc", kNetwork, online("av:// addresses")},
      {"lavfi://testsrc", kNetwork, online("lavfi:// addresses")},
      {"edl://%10%/etc/passwd", kNetwork, online("edl:// addresses")},
      {"ftp://joe:s3cret@tv.example/1.ts", kNetwork, online("ftp:// addresses")},
      {"av://lavfi:anullsrc", kFile, local("av")},
      {"memory://abc", kFile, local("memory")},
      {"fd://0", kFile, local("fd")},
      {"appending:///home/ana/a.ts", kFile, local("appending")},
      {"-", kFile, "Kerno doesn't open this address: it names no file."},
      // An M3U file the user chose may list the files it plays.
      {"file:///home/ana/clip.ts", kFile, std::nullopt},
      {"/home/ana/clip.ts", kFile, std::nullopt},
      {"clip.ts", kFile, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + (c.origin == kFile ? " from a file" : " from the network"));
    EXPECT_EQ(refused_stream(c.url, c.origin), c.refused);
  }
}

TEST(Playback, AddressesALookCanCheck) {
  EXPECT_TRUE(can_check_address("http://h/live/1.ts"));
  EXPECT_TRUE(can_check_address("HTTPS://h/live/1.m3u8"));
  EXPECT_FALSE(can_check_address("rtmp://h/live"));
  EXPECT_FALSE(can_check_address("udp://@239.0.0.1:1234"));
  EXPECT_FALSE(can_check_address("/films/a.ts"));
}

TEST(Playback, FailedStreamCauses) {
  using Found = AddressCheck::Outcome;
  const std::string url = "http://joe:s3cret@tv.example:8080/live/joe/s3cret/1.ts";
  struct Case {
    AddressCheck check;
    std::optional<std::string> cause;
  } cases[] = {
      {{Found::Answered, 404},
       "The provider http://tv.example:8080 has no stream at this address (HTTP 404). The channel may have been removed: refresh the "
       "playlist."},
      {{Found::Answered, 410},
       "The provider http://tv.example:8080 has no stream at this address (HTTP 410). The channel may have been removed: refresh the "
       "playlist."},
      {{Found::Answered, 403},
       "The provider http://tv.example:8080 refused this stream (HTTP 403). Your subscription may have ended, or it may allow fewer streams "
       "at once than are playing."},
      {{Found::Answered, 401},
       "The provider http://tv.example:8080 refused this stream (HTTP 401). Your subscription may have ended, or it may allow fewer streams "
       "at once than are playing."},
      {{Found::Answered, 429},
       "The provider http://tv.example:8080 is limiting requests right now (HTTP 429). Wait a minute and try again."},
      {{Found::Answered, 502}, "The provider's server http://tv.example:8080 had a problem (HTTP 502). Try again later."},
      {{Found::Answered, 418}, "The provider's server http://tv.example:8080 answered with an error (HTTP 418)."},
      {{Found::Answered, 200}, std::nullopt},  // it answers: the player's own reason stands
      {{Found::Answered, 302}, std::nullopt},
      {{Found::HostNotFound, 0},
       "The server http://tv.example:8080 wasn't found. Check your internet connection; if it works, the "
       "provider's address may have changed."},
      {{Found::Refused, 0},
       "The server http://tv.example:8080 refused the connection: it may be down. Try again later."},
      {{Found::NoAnswer, 0},
       "The server http://tv.example:8080 didn't answer. It may be down, or your connection may be blocking it."},
      {{Found::Failed, 0}, std::nullopt},
      {{Found::RedirectedAway, 0, "file"},
       "The server http://tv.example:8080 sent this stream to a file:// address, which Kerno doesn't open."},
      // A list on another server names the server it came from.
      {{Found::PlaylistLeadsAway, 0, "file", "https://cdn.example:443"},
       "This stream's playlist at https://cdn.example:443 leads to a file:// address, which Kerno doesn't open."},
      // Each scheme as it is written: with "//" after it or without.
      {{Found::RedirectedAway, 0, "data"},
       "The server http://tv.example:8080 sent this stream to a data: address, which Kerno doesn't open."},
      {{Found::PlaylistLeadsAway, 0, "javascript"},
       "This stream's playlist at http://tv.example:8080 leads to a javascript: address, which Kerno doesn't open."},
      {{Found::PlaylistLeadsAway, 0, "about"},
       "This stream's playlist at http://tv.example:8080 leads to an about: address, which Kerno doesn't open."},
      {{Found::PlaylistLeadsAway, 0, "smb"},
       "This stream's playlist at http://tv.example:8080 leads to a smb:// address, which Kerno doesn't open."},
      // A scheme that isn't one is not repeated.
      {{Found::PlaylistLeadsAway, 0, "a:b c"},
       "This stream's playlist at http://tv.example:8080 leads to an address, which Kerno doesn't open."},
      {{Found::PlaylistLeadsAway, 0, std::string(200, 'x')},
       "This stream's playlist at http://tv.example:8080 leads to an address, which Kerno doesn't open."},
      {{Found::NotAStream, 200},
       "The server http://tv.example:8080 answered with a page, not a stream, so Kerno didn't open it."},
      {{Found::Cancelled, 0}, std::nullopt},  // a cancelled look says nothing
      // What the look could not read is no better than the player's own reason.
      {{Found::CutShort, 200}, std::nullopt},
      {{Found::TookTooLong, 200}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.check.outcome) * 1000 + c.check.status);
    const std::optional<std::string> cause = stream_failure_cause(url, c.check);
    EXPECT_EQ(cause, c.cause);
    if (cause) {
      EXPECT_EQ(cause->find("s3cret"), std::string::npos);
    }
  }
}

// Another player gets an address only when the look read everything and found it clean; every other outcome is a
// sentence that names the server and never more of the address.
TEST(Playback, HandOverRefusals) {
  using Found = AddressCheck::Outcome;
  const std::string url = "http://joe:s3cret@tv.example:8080/live/joe/s3cret/1.ts";
  struct Case {
    AddressCheck check;
    std::optional<std::string> refusal;
  } cases[] = {
      {{Found::Answered, 200}, std::nullopt},
      {{Found::Answered, 206}, std::nullopt},
      {{Found::Answered, 404},
       "The provider http://tv.example:8080 has no stream at this address (HTTP 404). The channel may have been "
       "removed: refresh the playlist."},
      {{Found::CutShort, 200},
       "The server http://tv.example:8080 broke off its answer before Kerno could check this stream, so Kerno didn't "
       "open it."},
      {{Found::TookTooLong, 200},
       "The server http://tv.example:8080 took too long to answer: Kerno couldn't check this stream within 10 "
       "seconds, so it didn't open it."},
      {{Found::UnreadableEncoding, 200, "", "", "x-evil"},
       "The server http://tv.example:8080 sent this stream in an encoding Kerno can't read (x-evil), so Kerno "
       "couldn't check it and didn't open it."},
      // The limits named are the look's own.
      {{Found::TooLarge, 200},
       "The server http://tv.example:8080 sent a list longer than Kerno checks (" +
           std::to_string(kListCheckBytes >> 20) + " MiB), so Kerno didn't open this stream."},
      {{Found::TooManyLists, 0},
       "This stream's playlist at http://tv.example:8080 leads to more lists than Kerno checks (" +
           std::to_string(kMostListsFollowed) + "), so Kerno didn't open it."},
      {{Found::Unusable, 0, "", "", "Kerno couldn't use the system's HTTP library (libcurl): it is too old."},
       "Kerno couldn't check the stream at http://tv.example:8080, so it didn't open it. Kerno couldn't use the "
       "system's HTTP library (libcurl): it is too old."},
      {{Found::Failed, 0, "", "", "Tls Failed"},
       "Kerno couldn't check the stream at http://tv.example:8080 (Tls Failed), so it didn't open it."},
      {{Found::Failed, 0}, "Kerno couldn't check the stream at http://tv.example:8080, so it didn't open it."},
      {{Found::NoAnswer, 0},
       "The server http://tv.example:8080 didn't answer. It may be down, or your connection may be blocking it."},
      {{Found::PlaylistLeadsAway, 0, "file"},
       "This stream's playlist at http://tv.example:8080 leads to a file:// address, which Kerno doesn't open."},
      {{Found::NotAStream, 200},
       "The server http://tv.example:8080 answered with a page, not a stream, so Kerno didn't open it."},
      {{Found::Cancelled, 0}, "Kerno didn't open the stream at http://tv.example:8080: its check was cancelled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.check.outcome) * 1000 + c.check.status);
    EXPECT_EQ(hand_over_refusal(url, c.check), c.refusal);
    if (c.refusal) {
      EXPECT_EQ(c.refusal->find("s3cret"), std::string::npos);
    }
  }
  // The built-in player's own reason gets the server of a network address, and only that; so does a channel that
  // stopped.
  EXPECT_EQ(player_failure_detail("loading failed", url), "loading failed (http://tv.example:8080)");
  EXPECT_EQ(player_failure_detail("loading failed", "rtmp://tv.example/live"), "loading failed");
  EXPECT_EQ(channel_stopped_detail(url), "The channel stopped broadcasting from http://tv.example:8080.");
  EXPECT_EQ(channel_stopped_detail("rtmp://tv.example/live"), "The channel stopped broadcasting.");
  EXPECT_EQ(hand_over_refused_detail("VLC", "The server http://tv.example:8080 didn't answer."),
            "Kerno didn't open this stream in VLC. The server http://tv.example:8080 didn't answer.");
}

}  // namespace
}  // namespace kerno
