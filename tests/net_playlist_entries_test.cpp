// The addresses a playlist leads a player to, as the look at a stream reads them.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>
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
      "\r\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=800000\r\n"
      "low/index.m3u8\r\n"
      "#EXTINF:4,\n"
      "file:///etc/passwd\n"
      "#EXT-X-MAP:URI=\"init.mp4";  // cut where the read stopped
  const std::vector<PlaylistEntry> expected = {
      {"http://h/tv/key.bin", false, std::nullopt},
      {"http://h/tv/audio/index.m3u8", true, std::nullopt},
      {"http://h/tv/iframes.m3u8", false, std::nullopt},  // read by its address alone
      {"http://h/tv/low/index.m3u8", true, std::nullopt},
      {"file:///etc/passwd", false, "file"},
      {"http://h/tv/init.mp4", false, std::nullopt},
  };
  EXPECT_EQ(playlist_entries(body, "http://h/tv/master.m3u8"), expected);
}

std::optional<std::string> first_foreign(std::string_view body) {
  for (const PlaylistEntry& entry : playlist_entries(body, "http://h/tv/list")) {
    if (entry.foreign) return entry.foreign;
  }
  return std::nullopt;
}

// Wherever any reader could take an address from, in whatever spelling it accepts.
TEST(PlaylistEntries, EveryPlaceAPlayerTakesAnAddressFromIsRead) {
  using namespace std::string_literals;
  const std::string hls = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n";
  const struct {
    const char* what;
    std::string body;
    std::optional<std::string> leads_to;
  } cases[] = {
      {"clean HLS", hls + "#EXTINF:4,\nseg0.ts\n#EXTINF:4,\n/tv/seg1.ts\n#EXTINF:4,\nhttps://cdn.example/s.ts\n",
       std::nullopt},
      {"a title with a colon", "#EXTM3U\n#EXTINF:-1 tvg-name=\"UK: News\" group-title=\"UK:SPORT\",UK: News\nn.ts\n",
       std::nullopt},
      {"a clean PLS", "[playlist]\nTitle1=News: Live\nFile1=http://h/a.ts\nLength1=-1\n", std::nullopt},
      {"a clean XSPF", "<playlist><trackList><track><location>http://h/a.ts</location></track></trackList></playlist>",
       std::nullopt},
      {"an address line", hls + "#EXTINF:4,\nfile:///etc/passwd\n", "file"},
      {"a bare key URI", hls + "#EXT-X-KEY:METHOD=AES-128,URI=file:///k\n", "file"},
      {"a bare map URI", hls + "#EXT-X-MAP:URI=file:///init.mp4\n", "file"},
      {"a bare part URI", hls + "#EXT-X-PART:DURATION=1,URI=file:///p.mp4\n", "file"},
      {"a space after the comma", hls + "#EXT-X-KEY:METHOD=AES-128, URI=\"file:///k\"\n", "file"},
      {"a rendition with spaces", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO ,  URI=\"file:///a.m3u8\"\n", "file"},
      {"an escaped scheme", hls + "#EXT-X-KEY:METHOD=AES-128,URI=\"fi\\le:///k\"\n", "file"},
      {"a lower-case attribute", hls + "#EXT-X-MAP:uri=\"smb://srv/init.mp4\"\n", "smb"},
      {"a NUL inside a line", hls + "#EXTINF:4,\nseg0.ts\0file:///etc/passwd\n"s, "file"},
      {"a vertical tab", hls + "#EXTINF:4,\nseg0.ts\vfile:///etc/passwd\n", "file"},
      {"a form feed", hls + "#EXTINF:4,\nseg0.ts\ffile:///etc/passwd\n", "file"},
      {"a carriage return", hls + "#EXTINF:4,\rfile:///etc/passwd", "file"},
      {"a drive letter", "#EXTM3U\nC:\\films\\a.ts\n", "file"},
      {"a share", "#EXTM3U\n\\\\srv\\films\\a.ts\n", "file"},
      {"a logo", "#EXTM3U\n#EXTINF:-1 tvg-logo=\"file:///home/a.png\",A\nhttp://h/a.ts\n", "file"},
      {"a special input", "#EXTM3U\n#EXTINF:-1,\nav://lavfi:testsrc\n", "av"},
      {"UTF-16", "\xFF\xFE#\0E\0X\0T\0M\0\x33\0U\0\n\0f\0i\0l\0e\0:\0/\0/\0/\0x\0\n\0"s, "file"},
      {"a PLS entry", "[playlist]\nNumberOfEntries=1\nFile1=file:///etc/passwd\n", "file"},
      {"a PLS entry without its header", "File7 = smb://srv/a.ts\n", "smb"},
      {"an XSPF location", "<playlist><trackList><track><location> file:///x </location></track></trackList></playlist>",
       "file"},
      {"an XSPF location in CDATA", "<playlist><location><![CDATA[file:///x]]></location></playlist>", "file"},
      {"an XSPF location by entities", "<playlist><location>&#x66;ile:///x</location></playlist>", "file"},
      {"an XSPF image", "<playlist><track><image>file:///x.png</image></track></playlist>", "file"},
      {"an ASX reference", "<asx version='3.0'><entry><ref href='file:///x'/></entry></asx>", "file"},
      {"an ASX reference with spaces", "<ASX><Entry><REF HREF = \"smb://h/a\" /></Entry></ASX>", "smb"},
      {"network streams the player opens", "#EXTM3U\n#EXTINF:-1,A\nrtmp://h/live/a\n#EXTINF:-1,B\nudp://@239.0.0.1:1234\n"
       "#EXTINF:-1,C\nmms://h/c\n#EXTINF:-1,D\nrtsp://h/d\n",
       std::nullopt},
      {"a title that reads like an attribute", "#EXTM3U\n#EXTINF:-1 tvg-id=\"a,b\",Film: Logo=C:/Cover\nhttp://h/a.ts\n",
       std::nullopt},
      {"a logo before a quoted comma", "#EXTM3U\n#EXTINF:-1 tvg-name=\"a,b\" tvg-logo=C:/x.png,A\nhttp://h/a.ts\n", "file"},
      {"a data address", "#EXTM3U\n#EXTINF:4,\ndata:video/mp2t;base64,AAAA\n", "data"},
      {"a DASH segment list", "<MPD><Period><AdaptationSet><Representation><SegmentList>"
       "<SegmentURL media=\"file:///etc/passwd\"/></SegmentList></Representation></AdaptationSet></Period></MPD>",
       "file"},
      {"a DASH template", "<MPD><Period><AdaptationSet><SegmentTemplate media=\"s$Number$.m4s\" "
       "initialization=\"file:///init.mp4\"/></AdaptationSet></Period></MPD>",
       "file"},
      {"a DASH base address", "<MPD>\n<BaseURL>file:///srv/</BaseURL><Period/></MPD>", "file"},
      {"a clean DASH manifest", "<?xml version=\"1.0\"?><MPD><BaseURL>https://cdn.example/v/</BaseURL><Period>"
       "<SegmentTemplate media=\"$Number$.m4s\" initialization=\"init.mp4\"/></Period></MPD>",
       std::nullopt},
      {"an address line in XML", "<asx>\nfile:///etc/passwd\n</asx>", "file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(first_foreign(c.body), c.leads_to);
  }
}

// Which entries are lists a player reads in turn: an HLS list's variants and renditions, every entry of another.
TEST(PlaylistEntries, ListsAreTheVariantsOfAnHlsListAndEveryEntryOfAnother) {
  auto lists = [](std::string_view body) {
    std::vector<std::string> found;
    for (const PlaylistEntry& entry : playlist_entries(body, "http://h/tv/list")) {
      if (entry.playlist) found.push_back(entry.address);
    }
    return found;
  };
  using Found = std::vector<std::string>;
  EXPECT_EQ(lists("#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nseg0.ts\n"), Found{});
  EXPECT_EQ(lists("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n#EXT-X-MAP:URI=\"init.mp4\"\n"),
            Found{"http://h/tv/low.m3u8"});
  EXPECT_EQ(lists("#EXTM3U\n#EXTINF:-1 tvg-logo=\"http://h/l.png\",A\nhttp://h/a\n#EXTINF:-1,B\nb.m3u\n"),
            (Found{"http://h/a", "http://h/tv/b.m3u"}));
  EXPECT_EQ(lists("[playlist]\nTitle1=A\nFile1=http://h/a.pls\n"), Found{"http://h/a.pls"});
  EXPECT_EQ(lists("<playlist><location>http://h/a</location><image>http://h/i.png</image></playlist>"),
            Found{"http://h/a"});
  EXPECT_EQ(lists("<asx><entry><ref href=\"http://h/b\"/></entry></asx>"), Found{"http://h/b"});
}

// Bytes that look like MPEG audio or video: frames of data no text has.
std::string stream_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
  return bytes;
}

TEST(PlaylistEntries, AnAnswerIsJudgedByWhatItHolds) {
  using namespace std::string_literals;
  std::string ts;
  for (int i = 0; i < 8; ++i) ts += '\x47' + stream_bytes(187, i);
  const std::string list = "#EXTM3U\n#EXTINF:4,\nfile:///etc/passwd\n";
  // A list whose comment puts MPEG-TS sync letters a packet apart.
  std::string letters = "#EXTM3U\n#";
  for (int i = 0; i < 5; ++i) letters += 'G' + std::string(187, 'x');
  letters += "\n" + list;
  const std::string id3_header = "ID3\x04\0\0\0\0\0\0"s;
  const std::string id3_tag = "ID3\x03\0\0\0\0\x01\x00"s + std::string(128, '\x01');  // 128 bytes of frames
  const struct {
    const char* what;
    std::string bytes;
    std::string type;
    std::string path;
    bool whole;
    AnswerStart start;
  } cases[] = {
      {"MPEG-TS", ts, "video/mp2t", "/live/1.ts", false, AnswerStart::Media},
      {"MPEG-TS mid-packet, untyped", ts.substr(100), "", "/live/1", false, AnswerStart::Media},
      {"MPEG-TS under a list's name", ts, "", "/live/1.m3u8", false, AnswerStart::Media},
      {"too short yet", ts.substr(0, 200), "video/mp2t", "/live/1.ts", false, AnswerStart::Undecided},
      {"MP4, whole", "\0\0\0\x18" "ftypmp42"s + std::string(20, '\0'), "", "/movie/1.mp4", true, AnswerStart::Media},
      {"radio joined mid-frame", "Lx" + stream_bytes(4000, 3), "audio/mpeg", "/stream", false, AnswerStart::Media},
      {"MP3 after an ID3 tag", id3_tag + stream_bytes(2000, 5), "audio/mpeg", "/a.mp3", false, AnswerStart::Media},
      {"an ID3 tag not yet whole", id3_tag.substr(0, 60), "audio/mpeg", "/a.mp3", false, AnswerStart::Undecided},
      {"text under a video type", std::string(2000, 'x'), "video/mp2t", "/live/1.ts", false, AnswerStart::Media},
      {"a list typed as a stream", list + std::string(2000, '#'), "video/mp2t", "/live/1.ts", false,
       AnswerStart::List},
      {"a list with sync letters", letters, "video/mp2t", "/live/1.ts", true, AnswerStart::List},
      {"a list after an empty ID3 tag", id3_header + list, "application/octet-stream", "/a", true, AnswerStart::List},
      {"a list after stray bytes", "\x01\x02"s + list, "", "/a", true, AnswerStart::List},
      {"a list after a byte-order mark", "\xEF\xBB\xBF" + list, "video/mp2t", "/live/1.ts", true, AnswerStart::List},
      {"a UTF-16 list", "\xFF\xFE#\0E\0X\0T\0M\0\x33\0U\0\n\0"s, "", "/a", true, AnswerStart::List},
      {"a DASH manifest", "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">", "", "/a", true, AnswerStart::List},
      {"a marker past the first KiB", stream_bytes(1100, 1) + list, "", "/a", true, AnswerStart::Media},
      {"text, still coming", "#EXTM3U\n", "", "/a", false, AnswerStart::Undecided},
      {"a list without its marker, by its type", "http://h/a.ts\n", "audio/x-mpegurl", "/a", true, AnswerStart::List},
      {"a list without its marker, by its name", "http://h/a.ts\n", "text/plain", "/a.m3u", true, AnswerStart::List},
      {"a page", "Service temporarily unavailable", "text/html", "/live/1.ts", true, AnswerStart::Page},
      {"nothing", "", "", "/a", true, AnswerStart::Page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(judge_answer_start(c.bytes, c.type, c.path, c.whole), c.start);
  }
}

// A long list read as it arrives finds what a reading of it whole finds, wherever the pieces end.
TEST(PlaylistEntries, AListReadInPiecesFindsWhatAWholeReadingFinds) {
  std::string vod = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  for (int i = 0; i < 40'001; ++i) vod += "#EXTINF:4.000,\nsegment-" + std::to_string(i) + ".ts\n";
  std::string late_variant = "#EXTM3U\n#EXT-X-VERSION:3\n";
  while (late_variant.size() < 300'000) late_variant += "#EXT-X-SESSION-DATA:DATA-ID=\"x\",VALUE=\"y\"\n";
  late_variant += "#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n";
  std::string xml = "<?xml version=\"1.0\"?>\n<playlist><trackList>\n";
  while (xml.size() < 262'100) xml += "<track><location>http://h/a.ts</location></track>\n";
  xml += "<track><location>\n<![CDATA[file:///x]]>\n</location></track></trackList></playlist>\n";
  const struct {
    const char* what;
    std::string body;
    std::optional<std::string> leads_to;
    std::set<std::string> lists;
  } cases[] = {
      {"a long on-demand list", vod, std::nullopt, {}},
      {"a bad line at its end", vod + "file:///etc/passwd\n", "file", {}},
      {"a variant after the first piece", late_variant, std::nullopt, {"http://h/tv/low.m3u8"}},
      {"an XML location across pieces", xml, "file", {"file:///x", "http://h/a.ts"}},
  };
  for (const auto& c : cases) {
    for (const size_t chunk : {size_t{1} << 20, size_t{65'536}, size_t{7'001}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(chunk));
      ListScanner scanner("http://h/tv/list.m3u8");
      std::vector<PlaylistEntry> entries;
      auto keep = [&](std::vector<PlaylistEntry> more) { entries.insert(entries.end(), more.begin(), more.end()); };
      for (size_t at = 0; at < c.body.size(); at += chunk) keep(scanner.add(std::string_view(c.body).substr(at, chunk)));
      keep(scanner.finish());
      std::optional<std::string> leads_to;
      std::set<std::string> lists;  // an entry the XML reader reads again is the same entry
      for (const PlaylistEntry& entry : entries) {
        if (entry.foreign && !leads_to) leads_to = entry.foreign;
        if (entry.playlist) lists.insert(entry.address);
      }
      EXPECT_EQ(leads_to, c.leads_to);
      EXPECT_EQ(lists, c.lists);
    }
  }
}

}  // namespace
}  // namespace kerno
