#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "json/dynamic.hpp"
#include "net/address.hpp"
#include "net/address_check.hpp"
#include "net/http.hpp"
#include "support/child_memory.hpp"
#include "support/fake_provider.hpp"
#include "support/wait.hpp"

namespace kerno {
namespace {

using testing::FakeAnswer;
using testing::FakeProvider;
using testing::RawServer;
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Progress {
  std::vector<uint64_t> totals;
  std::vector<uint64_t> blocks;
  ByteCallback total() {
    return [this](uint64_t n) { totals.push_back(n); };
  }
  ByteCallback bytes() {
    return [this](uint64_t n) { blocks.push_back(n); };
  }
  uint64_t received() const {
    uint64_t sum = 0;
    for (uint64_t n : blocks) sum += n;
    return sum;
  }
};

Result<std::string> get(const std::string& address, Progress& progress, uint64_t limit = kTextByteLimit,
                        std::chrono::milliseconds timeout = 10s) {
  net_global_init();
  return http_get(address, limit, timeout, progress.total(), progress.bytes());
}

std::string pattern_body(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
  return body;
}

TEST(NetHttp, ErrorStatusesGiveTheirSentences) {
  FakeProvider provider;
  struct Case {
    int status;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {401, "The provider refused access (HTTP 401). Check your login details and that your subscription is active."},
      {403, "The provider refused access (HTTP 403). Check your login details and that your subscription is active."},
      {404, "Nothing was found at that address (HTTP 404). Check the address with your provider."},
      {429, "The provider is limiting requests right now (HTTP 429). Wait a minute and try again."},
      {500, "The provider's server had a problem (HTTP 500). Try again later."},
      {503, "The provider's server had a problem (HTTP 503). Try again later."},
      {599, "The provider's server had a problem (HTTP 599). Try again later."},
      {400, "The server answered with an error (HTTP 400)."},
      {402, "The server answered with an error (HTTP 402)."},
      {430, "The server answered with an error (HTTP 430)."},
      {600, "The server answered with an error (HTTP 600)."},
  };
  for (const Case& c : cases) {
    std::string path = "/status/" + std::to_string(c.status);
    provider.set_path(path, testing::json_answer("{\"error\":true}", c.status));
    Progress progress;
    auto result = get(provider.url(path), progress);
    ASSERT_FALSE(result.ok()) << c.status;
    EXPECT_EQ(result.error(), c.sentence);
    EXPECT_TRUE(progress.blocks.empty()) << "the body of an error answer is not read";
  }
  // Statuses below 400 are successes, whatever their body.
  provider.set_path("/status/204", testing::json_answer("", 204));
  Progress progress;
  auto empty = get(provider.url("/status/204"), progress);
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(*empty, "");
}

TEST(NetHttp, SendsTheClientHeaders) {
  FakeProvider provider;
  provider.set_path("/x", testing::json_answer("ok"));
  Progress progress;
  ASSERT_TRUE(get(provider.url("/x"), progress).ok());
  auto seen = provider.requests().at(0);
  EXPECT_EQ(seen.headers["user-agent"], std::string(kUserAgent));
  EXPECT_EQ(kUserAgent.size(), 111u);
  EXPECT_EQ(seen.headers["accept"], "*/*");
  EXPECT_EQ(seen.headers["accept-encoding"], "gzip");
}

TEST(NetHttp, ReportsTheTotalOnlyForAUsablePlainLength) {
  struct Case {
    std::string headers;
    std::optional<uint64_t> total;
  };
  const std::string body(42, 'x');
  const std::vector<Case> cases = {
      {"Content-Length: 42\r\n", 42},
      {"Content-Length: +42\r\n", 42},
      {"Content-Length:   42  \r\n", 42},
      {"Content-Length: 42\r\nContent-Encoding: IDENTITY\r\n", 42},
      {"Content-Length: 4 2\r\n", std::nullopt},
      {"Connection: close\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    RawServer server("HTTP/1.1 200 OK\r\n" + c.headers + "Connection: close\r\n\r\n" + body);
    Progress progress;
    auto result = get(server.url(), progress);
    ASSERT_TRUE(result.ok()) << c.headers << result.error();
    EXPECT_FALSE(result->empty()) << c.headers;
    EXPECT_EQ(progress.received(), result->size());
    if (c.total) {
      EXPECT_EQ(progress.totals, std::vector<uint64_t>{*c.total}) << c.headers;
    } else {
      EXPECT_TRUE(progress.totals.empty()) << c.headers;
    }
  }
}

TEST(NetHttp, LengthsTheClientCannotUse) {
  // Too many digits: read as a body of unknown size.
  RawServer huge("HTTP/1.1 200 OK\r\nContent-Length: 123456789012345678901234\r\nConnection: close\r\n\r\nhello");
  Progress progress;
  auto result = get(huge.url(), progress);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, "hello");
  EXPECT_TRUE(progress.totals.empty());

  // A negative length is refused by the HTTP client before any body.
  RawServer negative("HTTP/1.1 200 OK\r\nContent-Length: -42\r\nConnection: close\r\n\r\nhello");
  auto refused = get(negative.url("/get.php?username=u&password=pw"), progress);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().starts_with("Couldn't reach the server. Check the address and your internet connection. (" +
                                          server_address(negative.url()) + ": "))
      << refused.error();
  EXPECT_EQ(refused.error().find("get.php"), std::string::npos) << refused.error();
}

TEST(NetHttp, GzipBodiesAreDecodedAndCountedDecoded) {
  FakeProvider provider;
  FakeAnswer answer;
  answer.body = pattern_body(300'000);
  answer.gzip = true;
  provider.set_path("/gz", answer);
  Progress progress;
  auto result = get(provider.url("/gz"), progress);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, answer.body);
  EXPECT_TRUE(progress.totals.empty()) << "the length of a compressed body is not the body's size";
  EXPECT_EQ(progress.received(), answer.body.size());
}

TEST(NetHttp, BodiesAreCutAtTheLimitWithoutError) {
  FakeProvider provider;
  provider.set_path("/big", testing::json_answer(pattern_body(9'000'000)));
  Progress progress;
  auto result = get(provider.url("/big"), progress, kImageByteLimit);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result->size(), kImageByteLimit);
  EXPECT_EQ(*result, pattern_body(9'000'000).substr(0, kImageByteLimit));
  EXPECT_EQ(progress.totals, std::vector<uint64_t>{9'000'000});
  EXPECT_EQ(progress.received(), kImageByteLimit);
  for (uint64_t block : progress.blocks) EXPECT_LE(block, kReadBlock);

  Progress none;
  auto empty = get(provider.url("/big"), none, 0);
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(*empty, "");
  EXPECT_TRUE(none.blocks.empty());
}

// A body that goes on past the limit, sent without a length (chunked),
// stops growing at the limit and one byte, and the memory it takes stays
// near the limit. Measured in a child process, 1.2 GiB sent.
TEST(NetHttp, ABodyOverTheLimitStopsThereWithinItsMemory) {
  const testing::ProviderProcess provider([](FakeProvider& server) {
    FakeAnswer endless;
    endless.body = pattern_body(size_t{1} << 20);
    endless.repeat = 1229;  // 1.2 GiB
    endless.live = true;
    // The server copies each piece into a few buffers of its size: pieces of
    // 1 MiB were each fresh memory to map, fill and give back under the
    // sanitizer (four fifths of the test's time, 31-166 s); 16 KiB pieces
    // reuse theirs, and the test costs what its 1 GiB and a byte cost.
    endless.chunk = 16 * 1024;
    server.set_path("/endless.m3u", endless);
  });
  const testing::ChildRun run = testing::run_in_child([&] {
    uint64_t received = 0;
    auto body = http_get_playlist(provider.url("/endless.m3u"), no_progress(), [&](uint64_t bytes) { received += bytes; });
    return (body.ok() ? std::string("a body") : body.error()) + " after " + std::to_string(received) + " bytes";
  });
  EXPECT_EQ(run.outcome, std::string(kPlaylistTooLarge) + " after " + std::to_string(kTextByteLimit + 1) + " bytes");
  // Under the sanitizer, its shadow memory follows every byte (an eighth
  // more) and the smaller buffers the body grew out of stay held after they
  // were freed (64 MiB together).
  const double allowed = 1.1 * kTextByteLimit + (kSanitized ? kTextByteLimit / 8.0 + double(64 << 20) : 0.0);
  EXPECT_LE(run.peak_rise, allowed) << run.peak_rise / double(1 << 20) << " MiB";
}

TEST(NetHttp, ReadTimeoutAppliesPerReadNotToTheWholeBody) {
  FakeProvider provider;
  FakeAnswer trickle;
  trickle.body = pattern_body(6'000);
  trickle.chunk = 1'000;
  trickle.pause = 300ms;  // six pieces: longer in total than the timeout
  provider.set_path("/trickle", trickle);
  FakeAnswer stalled;
  stalled.body = pattern_body(10'000);
  stalled.stall_after = 2'000;
  provider.set_path("/stall", stalled);

  Progress progress;
  auto slow = get(provider.url("/trickle"), progress, kTextByteLimit, 1s);
  ASSERT_TRUE(slow.ok()) << slow.error();
  EXPECT_EQ(*slow, trickle.body);

  Progress partial;
  auto stall = get(provider.url("/stall"), partial, kTextByteLimit, 1s);
  ASSERT_FALSE(stall.ok());
  EXPECT_TRUE(stall.error().starts_with("The download was interrupted (")) << stall.error();
}

TEST(NetHttp, StallBeforeTheAnswerIsUnreachable) {
  RawServer silent("", 3s);
  Progress progress;
  auto result = get(silent.url("/player_api.php?username=u&password=secret"), progress, kTextByteLimit, 1s);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Couldn't reach the server. Check the address and your internet connection. ("))
      << result.error();
  EXPECT_NE(result.error().find("Timeout"), std::string::npos) << result.error();
  EXPECT_EQ(result.error().find("secret"), std::string::npos) << result.error();
}

// The sentence names the server: its address, which holds the login, never.
TEST(NetHttp, UnreachableSentenceNamesTheServerOnly) {
  int closed_port;
  {
    FakeProvider gone;
    closed_port = gone.port();
  }
  std::string address = "http://127.0.0.1:" + std::to_string(closed_port) +
                        "/player_api.php?username=joe&password=s3cret&action=get_live_streams";
  Progress progress;
  auto result = get(address, progress);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "Couldn't reach the server. Check the address and your internet connection. (http://127.0.0.1:" +
                std::to_string(closed_port) + ": Connection Failed: " +
                result.error().substr(result.error().find("Connection Failed: ") + 19));
  EXPECT_EQ(result.error().find("joe"), std::string::npos);
}

// MPEG-TS packets: what a live channel's answer starts with.
std::string transport_stream(size_t packets) {
  std::string body;
  for (size_t i = 0; i < packets; ++i) {
    body += '\x47';
    body += std::string(187, static_cast<char>(i & 0x7F));
  }
  return body;
}

testing::FakeAnswer list_answer(std::string body, std::string type = "application/vnd.apple.mpegurl") {
  testing::FakeAnswer answer;
  answer.body = std::move(body);
  answer.content_type = std::move(type);
  return answer;
}

TEST(NetHttp, ALookTellsWhatAnsweredAndEndsAtAStreamsFirstBytes) {
  FakeProvider provider;
  // A live stream: its body never ends (here it stops coming), so it is told by its first bytes.
  FakeAnswer endless;
  endless.body = transport_stream(100);
  endless.content_type = "video/mp2t";
  endless.live = true;
  endless.stall_after = 2'000;
  provider.set_path("/live/u/p/1.ts", endless);
  FakeAnswer film;  // a film that starts mid-packet, typed as anything
  film.body = "\x01\x02" + transport_stream(40);
  provider.set_path("/movie/u/p/2.mkv", film);
  FakeAnswer mp4;
  mp4.body = std::string("\0\0\0\x20" "ftypisom", 12) + std::string(5'000'000, '\0');
  mp4.content_type = "video/mp4";
  provider.set_path("/movie/u/p/3.mp4", mp4);
  provider.set_path("/moved.ts", testing::redirect_answer(provider.url("/live/u/p/1.ts")));
  provider.set_path("/busy.ts", testing::json_answer("", 503));
  provider.set_path("/to-file.ts", testing::redirect_answer("file:///etc/passwd"));
  provider.set_path("/to-av.ts", testing::redirect_answer("AV://lavfi:testsrc"));
  RawServer silent("", 10s);
  int closed_port;
  {
    FakeProvider gone;
    closed_port = gone.port();
  }
  using Found = AddressCheck::Outcome;
  struct Case {
    std::string address;
    Found outcome;
    long status = 0;
    std::string scheme = {};
  };
  const std::vector<Case> cases = {
      {provider.url("/live/u/p/1.ts"), Found::Answered, 200},
      {provider.url("/movie/u/p/2.mkv"), Found::Answered, 200},
      {provider.url("/movie/u/p/3.mp4"), Found::Answered, 200},
      {provider.url("/moved.ts"), Found::Answered, 200},
      {provider.url("/live/u/p/2.ts"), Found::Answered, 404},
      {provider.url("/busy.ts"), Found::Answered, 503},
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/live/u/p/1.ts", Found::Refused},
      {silent.url("/live/u/p/1.ts"), Found::NoAnswer},
      {provider.url("/to-file.ts"), Found::RedirectedAway, 0, "file"},
      {provider.url("/to-av.ts"), Found::RedirectedAway, 0, "av"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto started = std::chrono::steady_clock::now();
    const AddressCheck check = check_address(c.address, 8s, "Player/1.0");
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.status, c.status);
    EXPECT_EQ(check.scheme, c.scheme);
    EXPECT_EQ(check.server, server_address(c.address));
    // A stream is handed over at its first bytes, not when its stall ends the look.
    if (c.outcome == Found::Answered) {
      EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    }
  }
  EXPECT_EQ(provider.requests().front().headers.at("user-agent"), "Player/1.0");
}

// A player opens what a list names without asking, in every form it reads: the look reads an answer that is not a
// stream whole, and every list it names, and refuses whatever it could not read to the end.
TEST(NetHttp, ALookReadsEveryListAnAddressLeadsToAndRefusesWhatItCannotRead) {
  FakeProvider provider;
  const std::string head = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\n";
  provider.set_path("/hls/fine.m3u8", list_answer(head + "seg0.ts\n#EXTINF:4,\n/hls/seg1.ts\n#EXTINF:4,\n" +
                                                  provider.url("/hls/seg2.ts") + "\n"));
  provider.set_path("/hls/master-fine.m3u8", list_answer("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nfine.m3u8\n"));
  provider.set_path("/hls/file.m3u8", list_answer(head + "seg0.ts\n#EXTINF:4,\nfile:///etc/passwd\n"));
  provider.set_path("/hls/key.m3u8", list_answer("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128, URI=\"file:///etc/key\"\n" +
                                                 head + "seg0.ts\n"));
  provider.set_path("/hls/data.m3u8", list_answer(head + "data:video/mp2t;base64,AAAA\n"));
  // Sent as a stream, under a stream's name: what it is, not what it claims, counts.
  provider.set_path("/live/u/p/7.ts", list_answer("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,\nav://lavfi:testsrc\n", "video/mp2t"));
  provider.set_path("/hls/master.m3u8", list_answer("#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"audio/index.m3u8\"\n"
                                                    "#EXT-X-STREAM-INF:BANDWIDTH=1\nfine.m3u8\n"));
  provider.set_path("/hls/audio/index.m3u8", list_answer(head + "file:///home/ana/a.aac\n"));
  provider.set_path("/hls/variant-moved.m3u8", list_answer("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n/to-file\n"));
  provider.set_path("/to-file", testing::redirect_answer("file:///etc/passwd"));
  provider.set_path("/hls/moved.m3u8", testing::redirect_answer("/hls/file.m3u8"));
  provider.set_path("/pls", list_answer("[playlist]\nNumberOfEntries=1\nFile1=file:///etc/passwd\n", "audio/x-scpls"));
  provider.set_path("/xspf", list_answer("<?xml version=\"1.0\"?><playlist><trackList><track><location>"
                                         "&#102;ile:///etc/passwd</location></track></trackList></playlist>",
                                         "application/xspf+xml"));
  provider.set_path("/asx", list_answer("<ASX version=\"3.0\"><Entry><Ref HREF=\"file:///etc/passwd\"/></Entry></ASX>",
                                        "video/x-ms-asf"));
  // A list longer than the look reads (sent without being held), and a bad line past the first megabyte.
  FakeAnswer endless_list = list_answer(head + "seg0.ts\n");
  endless_list.body = "#EXT-X-TARGETDURATION:4\n";
  while (endless_list.body.size() < 65'536) endless_list.body += "#EXTINF:4,\nsegment.ts\n";
  endless_list.repeat = kListCheckBytes / endless_list.body.size() + 2;
  provider.set_path("/long.m3u8", endless_list);
  provider.set_path("/past.m3u8", list_answer(head + std::string(1'100'000, '#') + "\nfile:///etc/passwd\n"));
  // More variants than the look follows, and as many that are the list itself before a bad one.
  std::string many = "#EXTM3U\n";
  for (size_t i = 0; i <= kMostListsFollowed; ++i) {
    many += "#EXT-X-STREAM-INF:BANDWIDTH=1\nfine.m3u8?v=" + std::to_string(i) + "\n";
  }
  provider.set_path("/hls/many.m3u8", list_answer(many));
  std::string selfish = "#EXTM3U\n";
  for (size_t i = 0; i < kMostListsFollowed; ++i) selfish += "#EXT-X-STREAM-INF:BANDWIDTH=1\nselfish.m3u8\n";
  selfish += "#EXT-X-STREAM-INF:BANDWIDTH=1\nfile.m3u8\n";
  provider.set_path("/hls/selfish.m3u8", list_answer(selfish));
  FakeAnswer evil = list_answer(head + "seg0.ts\n");
  evil.headers = {{"Content-Encoding", "x-evil"}};
  provider.set_path("/hls/evil.m3u8", evil);
  FakeAnswer drip = list_answer(head + std::string(200, '#'));
  drip.chunk = 1;
  drip.pause = 400ms;
  provider.set_path("/hls/drip.m3u8", drip);

  const std::string list = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n";
  const std::string entries = "#EXTM3U\n#EXTINF:4,\nfile:///etc/passwd\n";
  RawServer short_body(list + "Content-Length: 100000\r\nConnection: close\r\n\r\n" + entries);
  RawServer chunked_cut(list + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n11\r\n#EXTM3U\n#EXTINF:4\r\n40\r\n,\n");
  RawServer stall_after_body(list + "\r\n" + entries, 20s);
  RawServer brotli(list + "Content-Encoding: br\r\nConnection: close\r\n\r\n" + entries);
  std::string gzip = testing::gzip_bytes(entries);
  gzip[gzip.size() - 6] ^= 0x55;  // its checksum broken
  RawServer broken_gzip(list + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzip.size()) +
                        "\r\nConnection: close\r\n\r\n" + gzip);

  using Found = AddressCheck::Outcome;
  struct Case {
    std::string address;
    Found outcome;
    std::string scheme = {};
    std::chrono::milliseconds within = 3s;
  };
  const std::vector<Case> cases = {
      {provider.url("/hls/fine.m3u8"), Found::Answered},
      {provider.url("/hls/master-fine.m3u8"), Found::Answered},
      {provider.url("/hls/file.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/hls/key.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/hls/data.m3u8"), Found::PlaylistLeadsAway, "data"},
      {provider.url("/live/u/p/7.ts"), Found::PlaylistLeadsAway, "av"},
      {provider.url("/hls/master.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/hls/variant-moved.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/hls/moved.m3u8"), Found::PlaylistLeadsAway, "file"},  // followed to where it ends
      {provider.url("/pls"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/xspf"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/asx"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/long.m3u8"), Found::TooLarge, {}, 10s},  // read to its limit, on a busy machine too
      {provider.url("/past.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/hls/many.m3u8"), Found::TooManyLists},
      {provider.url("/hls/selfish.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/hls/evil.m3u8"), Found::UnreadableEncoding},
      {provider.url("/hls/drip.m3u8"), Found::TookTooLong},
      {short_body.url("/a.m3u8"), Found::CutShort},
      {chunked_cut.url("/a.m3u8"), Found::CutShort},
      {stall_after_body.url("/a.m3u8"), Found::TookTooLong},
      {brotli.url("/a.m3u8"), Found::UnreadableEncoding},
      {broken_gzip.url("/a.m3u8"), Found::CutShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto started = std::chrono::steady_clock::now();
    const AddressCheck check = check_address(c.address, c.within, "Player/1.0");
    // Within the look's time, whatever the server does.
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.within + 2s);
    EXPECT_EQ(check.outcome, c.outcome) << static_cast<int>(check.outcome);
    EXPECT_EQ(check.scheme, c.scheme);
    EXPECT_EQ(may_hand_over(check), c.outcome == Found::Answered);
  }
  EXPECT_EQ(check_address(provider.url("/hls/evil.m3u8"), 3s, "Player/1.0").detail, "x-evil");
}

// Real streams pass as players play them, each in moments, whatever their form, size or mirrors; lists crafted to be
// taken for a stream, or to answer the look otherwise than a player, are read and refused.
TEST(NetHttp, ALookPassesWhatAPlayerPlaysAndRefusesCraftedLists) {
  FakeProvider provider;
  const std::string clean_media = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nseg0.ts\n";
  const std::string bad_media = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nfile:///etc/passwd\n";
  // Radio: an endless MP3 stream joined anywhere in a frame.
  std::string mp3;
  for (int frame = 0; frame < 40; ++frame) {
    mp3 += "\xFF\xFB\x90\x64";
    for (int i = 0; i < 413; ++i) mp3 += static_cast<char>((frame * 7 + i * 13 + (i >> 4)) & 0xFF);
  }
  std::vector<std::string> radio;
  for (const size_t offset : {0, 1, 2, 3, 77, 200, 401, 416}) {
    FakeAnswer answer;
    answer.body = mp3.substr(offset);
    answer.content_type = "audio/mpeg";
    answer.live = true;
    answer.stall_after = answer.body.size();
    radio.push_back("/radio/" + std::to_string(offset));
    provider.set_path(radio.back(), answer);
  }
  // A master with 20 variants, their I-frame lists and rendition reports, and one with a mirror that is down.
  RawServer silent("", 20s);
  int closed_port;
  {
    FakeProvider gone;
    closed_port = gone.port();
  }
  std::string master = "#EXTM3U\n";
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    master += "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1,URI=\"iframes-" + n + ".m3u8\"\n";
    master += "#EXT-X-STREAM-INF:BANDWIDTH=" + n + "\nv" + n + ".m3u8\n";
    provider.set_path("/m/v" + n + ".m3u8", list_answer(clean_media + "#EXT-X-RENDITION-REPORT:URI=\"r.m3u8\"\n"));
  }
  provider.set_path("/m/master.m3u8", list_answer(master));
  const std::string mirrors = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv0.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" +
                              silent.url("/v0.m3u8") + "\n#EXT-X-STREAM-INF:BANDWIDTH=1\nhttp://127.0.0.1:" +
                              std::to_string(closed_port) + "/v0.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=1\nmissing.m3u8\n";
  provider.set_path("/m/mirrors.m3u8", list_answer(mirrors));
  // A far server: every list answers a second after it is asked.
  std::string far = "#EXTM3U\n";
  for (int i = 0; i < 30; ++i) {
    far += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(i) + "\nf" + std::to_string(i) + ".m3u8\n";
    FakeAnswer slow = list_answer(clean_media);
    slow.pause = 1s;
    provider.set_path("/far/f" + std::to_string(i) + ".m3u8", slow);
  }
  FakeAnswer far_master = list_answer(far);
  far_master.pause = 1s;
  provider.set_path("/far/master.m3u8", far_master);
  // A 2 MiB on-demand list; network streams the player opens itself; a title that reads like an attribute.
  std::string vod = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  for (int i = 0; vod.size() < (size_t{2} << 20); ++i) vod += "#EXTINF:4.000,\nsegment-" + std::to_string(i) + ".ts\n";
  provider.set_path("/vod.m3u8", list_answer(vod + "#EXT-X-ENDLIST\n"));
  provider.set_path("/other-schemes.m3u", list_answer("#EXTM3U\n#EXTINF:-1,A\nrtmp://h/live/a\n#EXTINF:-1,B\n"
                                                      "udp://@239.0.0.1:1234\n", "audio/x-mpegurl"));
  provider.set_path("/titled.m3u", list_answer("#EXTM3U\n#EXTINF:-1,Film: Logo=C:/Cover\n" + provider.url("/a.ts") + "\n",
                                               "audio/x-mpegurl"));
  provider.set_path("/page.ts", list_answer("Service temporarily unavailable", "text/html"));
  // Crafted: sync letters a packet apart in a comment, behind a stream's type and name.
  std::string letters = "#EXTM3U\n#";
  for (int i = 0; i < 5; ++i) letters += 'G' + std::string(187, 'x');
  provider.set_path("/live/u/p/8.ts", list_answer(letters + "\n" + bad_media.substr(8), "video/mp2t"));
  provider.set_path("/live/u/p/9", list_answer(letters + "\n" + bad_media.substr(8), "application/octet-stream"));
  provider.set_path("/id3.mp3", list_answer(std::string("ID3\x04\0\0\0\0\0\0", 10) + bad_media, "audio/mpeg"));
  provider.set_path("/dash.mpd", list_answer("<?xml version=\"1.0\"?>\n<MPD><Period><AdaptationSet><Representation>"
                                             "<SegmentList><SegmentURL media=\"file:///etc/passwd\"/></SegmentList>"
                                             "</Representation></AdaptationSet></Period></MPD>",
                                             "video/mp2t"));
  provider.set_path("/template.mpd", list_answer("<MPD><Period><SegmentTemplate media=\"$Number$.m4s\" "
                                                 "initialization=\"file:///init.mp4\"/></Period></MPD>",
                                                 "application/dash+xml"));
  provider.set_path("/disguised/master.m3u8", list_answer("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.ts\n"));
  provider.set_path("/disguised/v.ts", list_answer(letters + "\n" + bad_media.substr(8), "video/mp2t"));
  // Answers that differ by who asks: a stream to anyone else, a list to the player.
  FakeAnswer stream;
  stream.body = transport_stream(20);
  stream.content_type = "video/mp2t";
  provider.set_path("/by-agent.ts", stream);
  provider.set_path_for_header("/by-agent.ts", "user-agent", "Player/1.0", list_answer(bad_media, "video/mp2t"));
  provider.set_path("/by-range.ts", stream);
  provider.set_path_for_header("/by-range.ts", "range", "bytes=0-", list_answer(bad_media, "video/mp2t"));

  using Found = AddressCheck::Outcome;
  struct Case {
    std::string address;
    Found outcome;
    std::string scheme = {};
  };
  std::vector<Case> cases = {
      {provider.url("/m/master.m3u8"), Found::Answered},
      {provider.url("/m/mirrors.m3u8"), Found::Answered},
      {provider.url("/far/master.m3u8"), Found::Answered},
      {provider.url("/vod.m3u8"), Found::Answered},
      {provider.url("/other-schemes.m3u"), Found::Answered},
      {provider.url("/titled.m3u"), Found::Answered},
      {provider.url("/page.ts"), Found::NotAStream},
      {provider.url("/live/u/p/8.ts"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/live/u/p/9"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/id3.mp3"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/dash.mpd"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/template.mpd"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/disguised/master.m3u8"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/by-agent.ts"), Found::PlaylistLeadsAway, "file"},
      {provider.url("/by-range.ts"), Found::PlaylistLeadsAway, "file"},
  };
  for (const std::string& path : radio) cases.push_back({provider.url(path), Found::Answered});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto started = std::chrono::steady_clock::now();
    const AddressCheck check = check_address(c.address, 10s, "Player/1.0");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(check.outcome, c.outcome) << static_cast<int>(check.outcome) << " " << check.server;
    EXPECT_EQ(check.scheme, c.scheme);
    EXPECT_EQ(may_hand_over(check), c.outcome == Found::Answered);
    // Nothing here waits for the look's time to run out: the slowest is the far server's two rounds of answers.
    EXPECT_LT(took, 9s);
  }
}

TEST(NetHttp, ACancelledLookEndsAtOnce) {
  FakeProvider provider;
  FakeAnswer drip = list_answer("#EXTM3U\n" + std::string(200, '#'));
  drip.chunk = 1;
  drip.pause = 3s;
  provider.set_path("/drip.m3u8", drip);
  std::atomic<bool> cancelled{false};
  // Cancelled once the answer has begun to drip.
  std::chrono::steady_clock::time_point cancelled_at;
  std::thread canceller([&] {
    testing::wait_until([&] { return provider.request_count() > 0; }, 10s);
    cancelled_at = std::chrono::steady_clock::now();
    cancelled = true;
  });
  const AddressCheck check = check_address(provider.url("/drip.m3u8"), 30s, "Player/1.0", &cancelled);
  const auto ended_at = std::chrono::steady_clock::now();
  canceller.join();
  EXPECT_EQ(check.outcome, AddressCheck::Outcome::Cancelled);
  EXPECT_EQ(check.server, provider.base());
  // Seen between two reads of a drip, not at its next byte three seconds on.
  EXPECT_LT(ended_at - cancelled_at, 500ms);
}

TEST(NetHttp, OnlyHttpAndHttpsAreFetchedAndRedirectsAreBounded) {
  FakeProvider provider;
  provider.set_path("/end", testing::json_answer("arrived"));
  for (int i = 1; i <= 9; ++i) {
    std::string next = i == 1 ? "/end" : "/hop" + std::to_string(i - 1);
    provider.set_path("/hop" + std::to_string(i), testing::redirect_answer(provider.url(next)));
  }
  provider.set_path("/to-file", testing::redirect_answer("file:///etc/passwd"));

  Progress progress;
  auto eight = get(provider.url("/hop8"), progress);
  ASSERT_TRUE(eight.ok()) << eight.error();
  EXPECT_EQ(*eight, "arrived");

  auto nine = get(provider.url("/hop9"), progress);
  ASSERT_FALSE(nine.ok());
  EXPECT_NE(nine.error().find("Too Many Redirects"), std::string::npos) << nine.error();

  for (std::string address : {std::string("file:///etc/passwd"), provider.url("/to-file")}) {
    auto refused = get(address, progress);
    ASSERT_FALSE(refused.ok()) << address;
    EXPECT_TRUE(refused.error().starts_with("Couldn't reach the server.")) << refused.error();
    EXPECT_NE(refused.error().find("Unknown Scheme"), std::string::npos) << refused.error();
  }
}

TEST(NetHttp, AnExceptionFromACallbackReachesTheCaller) {
  FakeProvider provider;
  provider.set_path("/body", testing::json_answer(pattern_body(200'000)));
  ByteCallback throwing = [](uint64_t) { throw std::runtime_error("stop"); };
  EXPECT_THROW(http_get(provider.url("/body"), kTextByteLimit, 10s, no_progress(), throwing), std::runtime_error);
  EXPECT_THROW(http_get(provider.url("/body"), kTextByteLimit, 10s, throwing, no_progress()), std::runtime_error);
  // The layer is still usable afterwards.
  Progress progress;
  EXPECT_TRUE(get(provider.url("/body"), progress).ok());
}

TEST(NetHttp, ProxySettingsFromTheEnvironmentAreIgnored) {
  FakeProvider provider;
  provider.set_path("/direct", testing::json_answer("direct"));
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);
  ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
  ::setenv("ALL_PROXY", "http://127.0.0.1:1", 1);
  Progress progress;
  auto result = get(provider.url("/direct"), progress);
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  ::unsetenv("ALL_PROXY");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, "direct");
}

TEST(NetHttp, JsonAndTextReading) {
  FakeProvider provider;
  provider.set_path("/html", testing::json_answer("<html><body>Welcome</body></html>"));
  provider.set_path("/trailing", testing::json_answer("{} x"));
  provider.set_path("/json", testing::json_answer(" {\"b\":1,\"a\":2} "));
  provider.set_path("/latin1", testing::json_answer("caf\xE9 ok"));
  const std::string unreadable = "The server sent a response the app couldn't read. Check the server address.";
  for (std::string path : {"/html", "/trailing"}) {
    auto result = http_get_json(provider.url(path), no_progress(), no_progress());
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error(), unreadable);
  }
  auto json = http_get_json(provider.url("/json"), no_progress(), no_progress());
  ASSERT_TRUE(json.ok()) << json.error();
  EXPECT_EQ(json->dump(), "{\"a\":2,\"b\":1}");
  auto missing = http_get_json(provider.url("/nothing"), no_progress(), no_progress());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Nothing was found at that address (HTTP 404). Check the address with your provider.");

  // A playlist comes as received: its reader fixes the UTF-8.
  auto playlist = http_get_playlist(provider.url("/latin1"), no_progress(), no_progress());
  ASSERT_TRUE(playlist.ok()) << playlist.error();
  EXPECT_EQ(*playlist, "caf\xE9 ok");
}

TEST(NetHttp, UrlEncodeKeepsOnlyUnreservedBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a b&c", "a%20b%26c"},
      {"A-Z_0.9~", "A-Z_0.9~"},
      {"\xC3\xA9", "%C3%A9"},
      {"a@b/c?d=e+f", "a%40b%2Fc%3Fd%3De%2Bf"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(url_encode(text), encoded) << text;
}

TEST(NetHttp, AnAddressIsNamedByItsServer) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://tv.example:8080/player_api.php?username=u&password=p", "http://tv.example:8080"},
      {"HTTPS://Tv.Example/get.php#password=p", "https://Tv.Example"},
      {"http://joe:s3cret@tv.example/list.m3u", "http://tv.example"},
      {"http://joe:p@w@tv.example:80", "http://tv.example:80"},
      {"http://tv.example:8080//live/joe/s3cret/1.ts", "http://tv.example:8080"},
      {"http://tv.example\\joe\\s3cret", "http://tv.example"},
      {"http://[::1]:8080/joe/s3cret/1", "http://[::1]:8080"},
      {"http://[::1]/a", "http://[::1]"},
      {"http://tv.example:/a", "http://tv.example"},
      {"tv.example:8080/get.php?password=p", "tv.example:8080"},
      // A host that is not one is shown as typed, up to its path, unless an
      // "@" could make part of it a login (a password with a "/" left
      // unescaped).
      {"http://joe:pa/ss@tv.example/list", "http://\u2026"},
      {"http://not a url at all", "http://not a url at all"},
      {"http://pa ss/tv.example/list", "http://pa ss"},
      {"http://tv.example:80x/a?password=p", "http://tv.example:80x"},
      {"http://tv ex:1/a?password=p@ss", "http://\u2026"},
      {"http:///a", "http://\u2026"},
      {"", "\u2026"},
  };
  for (const auto& [address, named] : cases) EXPECT_EQ(server_address(address), named) << address;
  EXPECT_EQ(address_scheme("Rtmp+X.1://h"), "rtmp+x.1");
  EXPECT_EQ(address_scheme("1http://h"), std::nullopt);
  EXPECT_EQ(address_scheme("/etc/passwd"), std::nullopt);
}

TEST(NetHttp, ServiceRequests) {
  FakeProvider service;
  service.set_path("/api/device/status", testing::json_answer("{\"code\":\"AB12\"}"));
  service.set_path("/api/device/register", testing::json_answer("{\"ok\":true}"));
  service.set_path("/denied", testing::json_answer("{}", 401));
  service.set_path("/huge", testing::json_answer("\"" + std::string(kServiceByteLimit - 1, 'x') + "\""));
  service.set_path("/html", testing::json_answer("<html>"));

  auto status = service_get(service.base(), "/api/device/status", "s3cret");
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status->get("code").as_string(), "AB12");
  auto posted = service_post(service.base(), "/api/device/register", "{\"guid\":\"g\"}");
  ASSERT_TRUE(posted.ok()) << posted.error();
  EXPECT_TRUE(posted->get("ok").as_bool());

  auto seen = service.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].headers["authorization"], "Bearer s3cret");
  EXPECT_EQ(seen[0].headers["accept"], "application/json");
  EXPECT_EQ(seen[0].headers.count("content-type"), 0u);
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].headers["content-type"], "application/json");
  EXPECT_EQ(seen[1].headers.count("authorization"), 0u);
  EXPECT_EQ(seen[1].body, "{\"guid\":\"g\"}");

  auto denied = service_get(service.base(), "/denied", "x");
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error(), "The pairing service answered HTTP 401.");
  for (std::string path : {"/huge", "/html"}) {
    auto odd = service_get(service.base(), path, "x");
    ASSERT_FALSE(odd.ok()) << path;
    EXPECT_EQ(odd.error(), "The pairing service sent an unexpected answer.");
  }

  int closed_port;
  {
    FakeProvider gone;
    closed_port = gone.port();
  }
  // The sentence names the service as every sentence names a server: scheme, host and port, once.
  const std::string server = "https://127.0.0.1:" + std::to_string(closed_port);
  auto unreachable = service_get(server, "/api/device/status", "x");
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().starts_with("Couldn't reach " + server + " (Connection Failed: "))
      << unreachable.error();
  EXPECT_TRUE(unreachable.error().ends_with(").")) << unreachable.error();
}

TEST(NetHttp, TheStartHoldLastsUntilItsReleaseOrItsLimit) {
  // Released: a request waiting for it goes.
  hold_network_start(std::chrono::seconds(60));
  EXPECT_TRUE(network_start_held());
  auto waiting = std::async(std::launch::async, wait_for_network_start);
  release_network_start();
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(network_start_held());

  // Never released: the request goes at the limit, not before.
  const auto held_at = std::chrono::steady_clock::now();
  hold_network_start(std::chrono::milliseconds(300));
  wait_for_network_start();
  EXPECT_GE(std::chrono::steady_clock::now() - held_at, std::chrono::milliseconds(300));
  EXPECT_FALSE(network_start_held());
  release_network_start();
}

}  // namespace
}  // namespace kerno
