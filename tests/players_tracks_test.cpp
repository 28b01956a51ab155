// Track records read from the player and their labels.

#include <gtest/gtest.h>

#include "players/tracks.hpp"
#include "support/app_fakes.hpp"

namespace kerno {
namespace {

// Sets only the fields every label case needs, and callers add channels, size, bitrate or the
// external flag.
Track track(std::string kind, std::string lang, std::string title, std::string codec = {}) {
  Track t;
  t.kind = std::move(kind);
  t.lang = std::move(lang);
  t.title = std::move(title);
  t.codec = std::move(codec);
  return t;
}

// Sections are joined by "  ·  ", and language and title by " · "; codecs are uppercased and
// channels read as stereo, 5.1 or "N ch".
TEST(Tracks, Labels) {
  // A title equal to the language name is dropped, leaving just "English".
  Track english = track("audio", "eng", "English", "aac");
  english.channels = 2;
  Track german = track("audio", "ger", "Kommentar", "ac3");
  german.channels = 6;
  Track video = track("video", "", "", "h264");
  video.width = 1920;
  video.height = 1080;
  video.bitrate = 4'500'000;
  // With no language or title the label falls back to "Track N", N being the position plus one,
  // and an external track adds "file".
  Track external = track("sub", "", "", "subrip");
  external.external = true;
  Track three = track("audio", "", "");
  three.channels = 3;
  Track flat_video = track("video", "fr", "Caméra");

  // The position matters only when the label falls back to a track number, as in "und" at 4 giving
  // "Track 5".
  struct Case {
    Track track;
    size_t position;
    std::string label;
  } cases[] = {
      {english, 0, "English  ·  AAC stereo"},
      {german, 1, "German · Kommentar  ·  AC3 5.1"},
      {video, 0, "1080p  (1920×1080)  ·  4.5 Mb/s"},
      {external, 1, "Track 2  ·  file"},
      {track("sub", "pob", "", "subrip"), 0, "pob"},
      {track("sub", " EN ", "English (SDH)"), 0, "English"},
      {track("sub", "en", "Commentary"), 0, "English · Commentary"},
      {track("sub", "und", ""), 4, "Track 5"},
      {track("sub", "pt-BR", ""), 0, "pt-BR"},
      {track("sub", "", "Forced"), 0, "Forced"},
      {three, 0, "Track 1  ·  3 ch"},
      {track("audio", "", ""), 2, "Track 3"},
      {track("audio", "", "", "vorbis"), 0, "Track 1  ·  VORBIS"},
      {flat_video, 0, "French · Caméra"},  // no height: the language rules
  };
  for (const Case& c : cases) EXPECT_EQ(c.track.label(c.position), c.label) << c.label;
}

// Codes match regardless of case; an unknown code returns exactly as given, while "und" and blank
// mean no language.
TEST(Tracks, LanguageNames) {
  EXPECT_EQ(language_name("fra"), "French");
  EXPECT_EQ(language_name("ZGH"), "Amazigh");
  EXPECT_EQ(language_name("xx"), "xx");
  EXPECT_EQ(language_name(" Xyz"), " Xyz");  // unknown: exactly as stored
  EXPECT_EQ(language_name("und"), std::nullopt);
  EXPECT_EQ(language_name("  "), std::nullopt);
}

TEST(Tracks, CollectedFromThePlayer) {
  testing::RecordingPlayer player;
  std::vector<Track> many;
  // Even indexes are video and odd ones audio, 125 of each; only the first video track has height
  // 0.
  for (int i = 0; i < 250; ++i) {
    Track t = track(i % 2 ? "audio" : "video", "eng", "", "aac");
    t.id = i + 1;
    t.height = i == 0 ? 0 : 720;
    many.push_back(t);
  }
  player.set_tracks(many);
  std::vector<Track> read = collect_tracks(player);
  // Only the first 200 entries are read: 100 video and 100 audio.
  ASSERT_EQ(read.size(), 200u);
  EXPECT_EQ(read[0], many[0]);
  EXPECT_EQ(video_tracks(read).size(), 99u);  // the video track of height 0 is left out
  EXPECT_EQ(audio_tracks(read).size(), 100u);
  EXPECT_EQ(tracks_of_kind(read, "video").size(), 100u);

  // An entry without a readable id is skipped; a failed or negative count reads nothing.
  player.i64.erase("track-list/1/id");
  // The cap counts entries examined, not tracks kept, so skipping entry 1 leaves 199.
  EXPECT_EQ(collect_tracks(player).size(), 199u);
  player.i64["track-list/count"] = -4;
  EXPECT_TRUE(collect_tracks(player).empty());
  player.i64.erase("track-list/count");
  EXPECT_TRUE(collect_tracks(player).empty());
}

}  // namespace
}  // namespace kerno
