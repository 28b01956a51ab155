// The addresses a playlist leads a player to, as the look at a stream reads them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/playlist_entries.hpp"

namespace kerno {
namespace {

TEST(PlaylistEntries, ReferencesAreMadeWholeAgainstThePlaylist) {
  const std::string base = "http://tv.example:8080/live/a/b.m3u8?token=1";
  const struct {
    const char* reference;
    const char* whole;
  } cases[] = {
      {"seg1.ts", "http://tv.example:8080/live/a/seg1.ts"},
      {" seg1.ts\t", "http://tv.example:8080/live/a/seg1.ts"},
      {"/x/y.ts", "http://tv.example:8080/x/y.ts"},
      {"//cdn.example/z.ts", "http://cdn.example/z.ts"},
      {"?t=2", "http://tv.example:8080/live/a/b.m3u8?t=2"},
      {"../up.ts", "http://tv.example:8080/live/a/../up.ts"},
      {"https://other.example/p.ts", "https://other.example/p.ts"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"data:video/mp2t;base64,AAAA", "data:video/mp2t;base64,AAAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolve_reference(base, c.reference), c.whole);
  }
  EXPECT_EQ(resolve_reference("http://tv.example", "a.ts"), "http://tv.example/a.ts");
  EXPECT_EQ(resolve_reference("http://tv.example?x=1", "a.ts"), "http://tv.example/a.ts");
}

TEST(PlaylistEntries, SchemesAsAReferenceReadsThem) {
  const struct {
    const char* reference;
    std::optional<std::string> scheme;
  } cases[] = {
      {"FILE:///etc/passwd", "file"}, {"data:text/plain,x", "data"}, {"C:\\films\\a.ts", "c"},
      {"av://lavfi:testsrc", "av"},   {"seg:1.ts", "seg"},           {"seg1.ts", std::nullopt},
      {"/a:b/c.ts", std::nullopt},    {"1x:y", std::nullopt},        {"//h:80/a.ts", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(reference_scheme(c.reference), c.scheme);
  }
}

TEST(PlaylistEntries, AddressLinesAndUriAttributesInOrder) {
  const std::string body =
      "\xEF\xBB\xBF#EXTM3U\r\n"
      "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\",IV=0x1\r\n"
      "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"audio/index.m3u8\"\r\n"
      "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1,URI=\"iframes.m3u8\"\r\n"
      "#EXT-X-SESSION-DATA:DATA-ID=\"x\",XURI=\"file:///not-an-address\"\r\n"
      "\r\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=800000\r\n"
      "low/index.m3u8\r\n"
      "#EXTINF:4,\n"
      "file:///etc/passwd\n"
      "#EXT-X-MAP:URI=\"init.mp4";  // cut where the read stopped
  const std::vector<PlaylistEntry> expected = {
      {"http://h/tv/key.bin", false},         {"http://h/tv/audio/index.m3u8", true},
      {"http://h/tv/iframes.m3u8", true},     {"http://h/tv/low/index.m3u8", true},
      {"file:///etc/passwd", false},          {"http://h/tv/init.mp4", false},
  };
  EXPECT_EQ(playlist_entries(body, "http://h/tv/master.m3u8"), expected);
  EXPECT_TRUE(looks_like_playlist(body));
  EXPECT_TRUE(looks_like_playlist("\n  #extm3u\n"));
  EXPECT_FALSE(looks_like_playlist("G@\x11\x10 #EXTM3U"));
  EXPECT_FALSE(looks_like_playlist(""));
}

}  // namespace
}  // namespace kerno
