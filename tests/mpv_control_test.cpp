/*
 * Drives the libmpv wrapper against stub libraries that record each call as a journal line, so
 * each test compares what the wrapper sent, and which events it reports, with expected lines.
 * StubPlayer places a stub in a temporary folder, starts a core through the normal search and
 * attach path, and calls the stub's exported hooks to queue events and redirects and to set
 * playlist entry ids. FakeGl hands out fake OpenGL entry points through the proc-address lookup
 * and records texture, framebuffer, scissor and blit calls in one static list, which each render
 * test drains with take() before it starts. The remaining tests call UTF-8 repair and the
 * point-to-pixel rectangle conversion directly.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "mpv/mpv.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
using testing::loaded_library_function;
using testing::TempFolder;

// A recording stand-in for libmpv, started through the normal path.
class StubPlayer {
 public:
  // Steps run in a fixed order: the stub is copied into place before the search names it, and the
  // core must start before attach. A failed start throws with the core's error text, so the test
  // stops instead of using an empty player. The journal length after attaching is stored so that
  // the first take leaves out the startup calls.
  explicit StubPlayer(void* (*gl_proc_address)(const char*) = nullptr, const char* stub = KERNO_STUB_MPV_RECORDING)
      : library_(folder_.path() / "libmpv.so.2") {
    testing::place_stub_library(stub, library_);
    // The search lists only the placed stub plus a system name meant to be absent, so loading goes
    // through the same lookup as a real start.
    LibmpvSearch search{.files = {library_}, .system_name = "libkerno-absent-player.so.9"};
    Result<MpvCore> core = Mpv::start_core(search, MpvInit{});
    if (!core.ok()) throw std::runtime_error(core.error());
    // No wake callback is given. The lookup passed here is how FakeGl's entry points reach the
    // renderer; the control tests pass null.
    player_.emplace(Mpv::attach(std::move(core).value(), MpvHost{.wake = {}, .gl_proc_address = gl_proc_address}));
    skip_ = journal().size();
  }

  Mpv& player() { return *player_; }

  // The lines recorded since the last call.
  std::vector<std::string> take_journal() {
    std::vector<std::string> lines;
    // The stub journal is the whole history as one newline-separated string, so only the part
    // after skip_ is split. skip_ then moves to the end, so each call returns just the new lines,
    // and an empty result means nothing was recorded since.
    std::istringstream stream(journal().substr(skip_));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    skip_ = journal().size();
    return lines;
  }

  // Each helper looks up an exported stub function by name in the loaded library and calls it.
  // Queued events come back from the next poll_events in queue order.
  void queue_event(int id, int reason = 0, int error = 0, int64_t entry_id = 0) {
    loaded_library_function<void (*)(int, int, int, int64_t)>(library_, "stub_queue_event")(id, reason, error,
                                                                                            entry_id);
  }
  // Queues a redirect in which entry entry_id is replaced by `entries` new entries numbered from
  // insert_id; redirect(5, 6, 2) stands for entries 6 and 7.
  void queue_redirect(int64_t entry_id, int64_t insert_id, int entries) {
    loaded_library_function<void (*)(int64_t, int64_t, int)>(library_, "stub_queue_redirect")(entry_id, insert_id,
                                                                                             entries);
  }
  // Sets the id the stub reports for the next load. Events tagged with other ids then count as an
  // earlier file's, as the dropping tests show.
  void set_playlist_entry_id(int64_t id) {
    loaded_library_function<void (*)(int64_t)>(library_, "stub_set_playlist_entry_id")(id);
  }

 private:
  std::string journal() { return loaded_library_function<const char* (*)()>(library_, "stub_journal")(); }

  // Declared before library_ because library_'s initializer reads folder_.path(), and members
  // initialize in declaration order.
  TempFolder folder_;
  fs::path library_;
  std::optional<Mpv> player_;
  size_t skip_ = 0;
};

// Event ids and end-file reasons in the form the stub's event hook takes them.
constexpr int kStartFile = 6, kEndFile = 7, kFileLoaded = 8, kPlaybackRestart = 21, kPropertyChange = 22;
constexpr int kReasonEof = 0, kReasonStop = 2, kReasonError = 4;

TEST(MpvControl, WritesAndCommandsReachLibmpvAsSeparateWords) {
  StubPlayer stub;
  Mpv& player = stub.player();
  // Each argument is journalled in its own brackets, so a URL containing " --vo=x" stays one
  // loadfile argument rather than becoming an option. Each load writes the title, a start position
  // (none when not given), loadfile with replace, then unpause.
  player.load("http://127.0.0.1/live/1.ts --vo=x", "News \"24\"");
  player.load("http://127.0.0.1/movie/2.ts", "Film", 4210.5);
  player.seek_relative(-10);
  player.seek_absolute(12.5);
  // Half-way volumes land on the even integer: 72.5 records 72 and 73.5 records 74.
  player.set_volume(72.5);
  player.set_volume(73.5);
  player.set_mute(true);
  player.set_pause(false);
  // NUL bytes are dropped from both name and value: "sub\0-delay" becomes sub-delay and "0.1\0"
  // followed by "25" becomes 0.125.
  player.set_property(std::string("sub\0-delay", 10), std::string("0.1\00025", 7));
  player.command({"stop"});
  EXPECT_EQ(stub.take_journal(), (std::vector<std::string>{
                                     "property force-media-title=News \"24\"",
                                     "property start=none",
                                     "command [loadfile] [http://127.0.0.1/live/1.ts --vo=x] [replace]",
                                     "property pause=no",
                                     "property force-media-title=Film",
                                     "property start=4210.5",
                                     "command [loadfile] [http://127.0.0.1/movie/2.ts] [replace]",
                                     "property pause=no",
                                     "command [seek] [-10] [relative]",
                                     "command [seek] [12.5] [absolute]",
                                     "property volume=72",
                                     "property volume=74",
                                     "property mute=yes",
                                     "property pause=no",
                                     "property sub-delay=0.125",
                                     "command [stop]",
                                 }));
}

TEST(MpvControl, ReadsGiveNothingWhenLibmpvRefuses) {
  StubPlayer stub;
  Mpv& player = stub.player();
  EXPECT_EQ(player.get_f64("volume"), 87.0);
  // A refused read comes back as nullopt rather than as a zero or empty default.
  EXPECT_EQ(player.get_f64("time-pos"), std::nullopt);
  EXPECT_EQ(player.get_i64("video-params/w"), std::nullopt);
  EXPECT_TRUE(player.get_flag("pause"));
  EXPECT_FALSE(player.get_flag("mute"));
  EXPECT_EQ(player.get_string("video-codec"), std::nullopt);
  // Invalid UTF-8 from libmpv is repaired, and libmpv's text handed back.
  stub.take_journal();
  // The single free in the journal shows that libmpv's string is released once the repaired text
  // is copied out.
  EXPECT_EQ(player.get_string("media-title"), "Caf\xC3\xA9 \xEF\xBF\xBD News");
  EXPECT_EQ(stub.take_journal(), std::vector<std::string>{"free"});
}

TEST(MpvControl, EventsBecomeTheProgramsOwnInArrivalOrder) {
  StubPlayer stub;
  Mpv& player = stub.player();
  // Polling with nothing queued gives an empty list.
  EXPECT_TRUE(player.poll_events().empty());

  stub.queue_event(kStartFile);
  stub.queue_event(kPropertyChange);
  stub.queue_event(kFileLoaded);
  stub.queue_event(kEndFile, kReasonStop);
  stub.queue_event(kEndFile, kReasonError, -13);
  stub.queue_event(kEndFile, kReasonEof);
  // Six queued events give four. The property change and the end with reason stop produce nothing,
  // the error end becomes Failed carrying the stub's message for -13, and the end-of-file end
  // becomes Ended.
  EXPECT_EQ(player.poll_events(), (std::vector<MpvEvent>{
                                      {MpvEventKind::Started, ""},
                                      {MpvEventKind::Loaded, ""},
                                      {MpvEventKind::Failed, "stub error -13"},
                                      {MpvEventKind::Ended, ""},
                                  }));
  // A poll consumes what it returns, so a second poll is empty.
  EXPECT_TRUE(player.poll_events().empty());
}

TEST(MpvControl, WithoutASoundOutputThePlayerPlaysSilentlyAndSaysSo) {
  // This stub variant has no usable sound output at start. The player falls back and reports
  // SoundFailed on the first poll only.
  StubPlayer silent(nullptr, KERNO_STUB_MPV_WITHOUT_SOUND_OUTPUT);
  // Switched to the null output when it started, and told once.
  EXPECT_EQ(silent.player().poll_events(), (std::vector<MpvEvent>{{MpvEventKind::SoundFailed, ""}}));
  EXPECT_TRUE(silent.player().poll_events().empty());

  StubPlayer stub;
  EXPECT_TRUE(stub.player().poll_events().empty());  // its sound output opened
  // A file whose sound output failed later still played to its end.
  stub.queue_event(kEndFile, kReasonError, -14);
  EXPECT_EQ(stub.player().poll_events(),
            (std::vector<MpvEvent>{{MpvEventKind::SoundFailed, ""}, {MpvEventKind::Ended, ""}}));
}

// Entry 5 is set before the load, so the events tagged 4 belong to the previous file and are
// dropped, as is the FileLoaded queued before entry 5's StartFile. From StartFile 5 on, events are
// reported, so six queued give three.
TEST(MpvControl, AnEarlierFilesOpeningAndEndsAreDropped) {
  StubPlayer stub;
  Mpv& player = stub.player();
  stub.set_playlist_entry_id(5);
  player.load("http://127.0.0.1/b.ts", "B");
  stub.queue_event(kFileLoaded);                     // the file loaded before: it opened late
  stub.queue_event(kEndFile, kReasonError, -13, 4);  // and ended
  stub.queue_event(kEndFile, kReasonEof, 0, 4);
  stub.queue_event(kStartFile, 0, 0, 5);
  stub.queue_event(kFileLoaded);
  stub.queue_event(kEndFile, kReasonError, -13, 5);
  EXPECT_EQ(player.poll_events(), (std::vector<MpvEvent>{
                                      {MpvEventKind::Started, ""},
                                      {MpvEventKind::Loaded, ""},
                                      {MpvEventKind::Failed, "stub error -13"},
                                  }));
}

// A stream that is a list plays its entries in turn: the last one's end is
// the stream's, and so is its failure, which leaves the session waiting no more.
TEST(MpvControl, AStreamThatIsAListEndsWithItsLastEntry) {
  StubPlayer stub;
  Mpv& player = stub.player();
  stub.set_playlist_entry_id(5);
  player.load("http://127.0.0.1/list.m3u", "List");
  stub.queue_event(kStartFile, 0, 0, 5);
  // Entry 5 is a list replaced by entries 6 and 7. The error end of 6 is not reported, because 7
  // plays next.
  stub.queue_redirect(5, 6, 2);               // entries 6 and 7
  stub.queue_event(kEndFile, kReasonError, -13, 6);  // the next entry plays
  // Entry 7 is itself a list, replaced by entry 8 alone, so 8 becomes the last entry.
  stub.queue_redirect(7, 8, 1);               // a list again: entry 8
  stub.queue_event(kEndFile, kReasonEof, 0, 4);      // a file before the load
  // The last entry's failure counts as the stream's and comes out as Failed; the end tagged 4
  // before it is dropped.
  stub.queue_event(kEndFile, kReasonError, -13, 8);
  EXPECT_EQ(player.poll_events(), (std::vector<MpvEvent>{
                                      {MpvEventKind::Started, ""},
                                      {MpvEventKind::Failed, "stub error -13"},
                                  }));
  // A list of one entry that plays to its end ends the stream.
  stub.set_playlist_entry_id(9);
  // No StartFile is queued this time, so the only event reported is the Ended from entry 10, the
  // single entry replacing list 9.
  player.load("http://127.0.0.1/one.m3u", "One");
  stub.queue_redirect(9, 10, 1);
  stub.queue_event(kEndFile, kReasonEof, 0, 10);
  EXPECT_EQ(player.poll_events(), (std::vector<MpvEvent>{{MpvEventKind::Ended, ""}}));
}

TEST(MpvControl, TextsLoseTheirNulBytesAndKeepValidUtf8) {
  // Every NUL byte is dropped, here two of the four bytes.
  EXPECT_EQ(to_cstring(std::string("a\0b\0", 4)), "ab");
  struct Case {
    std::string in, out;
  };
  // Each invalid byte becomes U+FFFD (EF BF BD): a lone 0xFF gives one, the overlong pair gives
  // two and the three-byte surrogate gives three. A truncated E2 82 gives one whether it ends the
  // text or is followed by x. Valid two-, three- and four-byte sequences pass through unchanged.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBA", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBA"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE2\x82", "\xEF\xBF\xBD"},                      // cut short at the end
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},
  };
  // The input is streamed into the failure message so that the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(repair_utf8(c.in), c.out) << c.in;
}

// A fake OpenGL that records the calls of the video path.
struct FakeGl {
  // Static because the GL entry points are plain function pointers with no object behind them;
  // tests drain the list with take() so that calls from earlier tests don't leak in.
  static inline std::vector<std::string> calls;
  // Textures and framebuffers share one counter, so a first texture 1 is followed by framebuffer
  // 2, as the expected lists show.
  static inline GLuint next_name = 1;

  // Space-separated decimal values: {320, 180} gives "320 180".
  static std::string join(std::initializer_list<long> values) {
    std::string out;
    for (long v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
  }
  // Answers 7 for one queried name and 3 for any other. The render tests see these as the window's
  // framebuffer bindings, read before each blit and bound again after it.
  static void APIENTRY GetIntegerv(GLenum name, GLint* out) { *out = name == 0x8CA6 ? 7 : 3; }
  static void APIENTRY GenTextures(GLsizei, GLuint* out) {
    *out = next_name++;
    calls.push_back("GenTextures " + std::to_string(*out));
  }
  // Records only the first name in the array.
  static void APIENTRY DeleteTextures(GLsizei, const GLuint* names) {
    calls.push_back("DeleteTextures " + std::to_string(*names));
  }
  // Calls whose effect the tests don't check are accepted and ignored.
  static void APIENTRY BindTexture(GLenum, GLuint) {}
  static void APIENTRY ActiveTexture(GLenum) {}
  static void APIENTRY TexImage2D(GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void*) {
    calls.push_back("TexImage2D " + join({w, h}));
  }
  static void APIENTRY TexParameteri(GLenum, GLenum, GLint) {}
  static void APIENTRY GenFramebuffers(GLsizei, GLuint* out) {
    *out = next_name++;
    calls.push_back("GenFramebuffers " + std::to_string(*out));
  }
  static void APIENTRY DeleteFramebuffers(GLsizei, const GLuint* names) {
    calls.push_back("DeleteFramebuffers " + std::to_string(*names));
  }
  static void APIENTRY BindFramebuffer(GLenum target, GLuint name) {
    // Binds to that one target are not recorded, so the expected lists hold only binds to the two
    // other targets, which show as 36008 and 36009.
    if (target != 0x8D40) calls.push_back("BindFramebuffer " + join({target, name}));
  }
  static void APIENTRY FramebufferTexture2D(GLenum, GLenum, GLenum, GLuint, GLint) {}
  static void APIENTRY Enable(GLenum) {}
  static void APIENTRY Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    calls.push_back("Scissor " + join({x, y, w, h}));
  }
  static void APIENTRY BlitFramebuffer(GLint, GLint, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                                       GLbitfield, GLenum) {
    // The source origin is left out; a blit is recorded by its source size and its destination
    // corners.
    calls.push_back("Blit " + join({sx1, sy1, dx0, dy0, dx1, dy1}));
  }

  // Resolves the names the renderer asks for; any unlisted name gives null.
  static void* proc_address(const char* name) {
    static const std::map<std::string, void*> table = {
        {"glGetIntegerv", reinterpret_cast<void*>(&GetIntegerv)},
        {"glGenTextures", reinterpret_cast<void*>(&GenTextures)},
        {"glDeleteTextures", reinterpret_cast<void*>(&DeleteTextures)},
        {"glBindTexture", reinterpret_cast<void*>(&BindTexture)},
        {"glActiveTexture", reinterpret_cast<void*>(&ActiveTexture)},
        {"glTexImage2D", reinterpret_cast<void*>(&TexImage2D)},
        {"glTexParameteri", reinterpret_cast<void*>(&TexParameteri)},
        {"glGenFramebuffers", reinterpret_cast<void*>(&GenFramebuffers)},
        {"glDeleteFramebuffers", reinterpret_cast<void*>(&DeleteFramebuffers)},
        {"glBindFramebuffer", reinterpret_cast<void*>(&BindFramebuffer)},
        {"glFramebufferTexture2D", reinterpret_cast<void*>(&FramebufferTexture2D)},
        {"glEnable", reinterpret_cast<void*>(&Enable)},
        {"glScissor", reinterpret_cast<void*>(&Scissor)},
        {"glBlitFramebuffer", reinterpret_cast<void*>(&BlitFramebuffer)},
    };
    auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
  }

  // Returns the recorded calls and leaves the list empty.
  static std::vector<std::string> take() { return std::exchange(calls, {}); }
};

TEST(MpvRender, PixelRectanglesAreRoundedClampedAndCountedFromTheBottom) {
  struct Case {
    PointRect rect;
    float scale;
    PixelRect expected;
  };
  // The 360 height flips y: {10,20,110,70} gives x 10, width 100, height 50 and y 360-70=290. At
  // scale 2, x 20.4..220.8 rounds to 20..221 (width 201) and y 41.2..141 rounds to 41..141 (height
  // 100, y 360-141=219). Negative corners clamp to 0, corners past 640x360 clamp to the edge, and
  // max_x below min_x gives width 0.
  const std::vector<Case> cases = {
      {{0, 0, 640, 360}, 1.0f, {0, 0, 640, 360}},
      {{10, 20, 110, 70}, 1.0f, {10, 290, 100, 50}},
      {{10.2f, 20.6f, 110.4f, 70.5f}, 2.0f, {20, 219, 201, 100}},  // 20.4..220.8 and 41.2..141
      {{-50, -50, 100, 100}, 1.0f, {0, 260, 100, 100}},
      {{600, 300, 900, 900}, 1.0f, {600, 0, 40, 60}},
      {{100, 100, 50, 100}, 1.0f, {100, 260, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_pixel_rect(c.rect, c.scale, 640, 360), c.expected)
        << c.rect.min_x << "," << c.rect.min_y << " " << c.rect.max_x << "," << c.rect.max_y;
  }
}

TEST(MpvRender, FramebufferIsMadeOnceAndRemadeOnResize) {
  // Drained first so that only this test's calls are compared.
  FakeGl::take();
  StubPlayer stub(&FakeGl::proc_address);
  Mpv& player = stub.player();
  // Nothing has been painted yet, so painted_recently starts false.
  EXPECT_FALSE(player.painted_recently());
  PaintView view{.clip = {0, 0, 640, 360}, .pixels_per_point = 1.0f, .window_width = 640, .window_height = 360};

  // A paint through the callback and a direct render_frame each draw, but the texture and
  // framebuffer are made only on the first, sized to the 320x180 rectangle.
  player.paint_callback({0, 0, 320, 180}).paint(view);
  player.render_frame({0, 0, 320, 180}, view);
  // The rectangle's top-left origin is flipped to the window's bottom-left: y 0..180 in a 360-high
  // window becomes 180..360 in the blit destination.
  EXPECT_EQ(FakeGl::take(), (std::vector<std::string>{
                                "GenTextures 1", "GenFramebuffers 2", "TexImage2D 320 180",
                                // paint 1: copy our framebuffer into the window's, then restore
                                "BindFramebuffer 36008 2", "BindFramebuffer 36009 7", "Scissor 0 0 640 360",
                                "Blit 320 180 0 180 320 360", "BindFramebuffer 36008 3", "BindFramebuffer 36009 7",
                                // paint 2 reuses the framebuffer
                                "BindFramebuffer 36008 2", "BindFramebuffer 36009 7", "Scissor 0 0 640 360",
                                "Blit 320 180 0 180 320 360", "BindFramebuffer 36008 3", "BindFramebuffer 36009 7"}));
  // Both paints count as frames.
  EXPECT_EQ(player.frame_count(), 2u);
  EXPECT_TRUE(player.painted_recently());

  // A larger rectangle, partly outside the clip rectangle.
  PaintView clipped = view;
  clipped.clip = {100, 50, 400, 300};
  // The 400x300 rectangle differs from the framebuffer's 320x180, so the old framebuffer and
  // texture are deleted before new ones, texture 3 and framebuffer 4, are made.
  player.render_frame({50, 0, 450, 300}, clipped);
  std::vector<std::string> calls = FakeGl::take();
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
            (std::vector<std::string>{"DeleteFramebuffers 2", "DeleteTextures 1", "GenTextures 3",
                                      "GenFramebuffers 4", "TexImage2D 400 300"}));
  // Calls 5 and 6 are the binds. The scissor is the clip flipped: x 100, y 360-300=60, width 300,
  // height 250. The blit destination is the whole rectangle, x 50..450 and y 60..360.
  EXPECT_EQ(calls[7], "Scissor 100 60 300 250");
  EXPECT_EQ(calls[8], "Blit 400 300 50 60 450 360");

  // An empty rectangle draws and records nothing.
  uint64_t frames = player.frame_count();
  // Zero height: no GL call is made and no frame is counted.
  player.render_frame({0, 0, 640, 0}, view);
  EXPECT_TRUE(FakeGl::take().empty());
  EXPECT_EQ(player.frame_count(), frames);
}

// A stream that ends leaves its picture on screen; a reconnection's load
// keeps showing it while libmpv draws into a new framebuffer, until the new
// file's first picture; any other load shows black, and the kept one goes.
TEST(MpvRender, AReconnectionShowsTheLastPictureUntilItsOwnFirst) {
  FakeGl::take();
  // Reset so that names start at 1 here: texture 1 and framebuffer 2 for the first picture.
  FakeGl::next_name = 1;
  StubPlayer stub(&FakeGl::proc_address);
  Mpv& player = stub.player();
  PaintView view{.clip = {0, 0, 640, 360}, .pixels_per_point = 1.0f, .window_width = 640, .window_height = 360};
  // The six calls of one copy from the given framebuffer into the window's, followed by the
  // restoring binds.
  auto blit_from = [](int framebuffer) {
    return std::vector<std::string>{"BindFramebuffer 36008 " + std::to_string(framebuffer), "BindFramebuffer 36009 7",
                                    "Scissor 0 0 640 360", "Blit 640 360 0 0 640 360", "BindFramebuffer 36008 3",
                                    "BindFramebuffer 36009 7"};
  };
  // Queues a StartFile for the entry and a playback restart, then polls, so the player learns that
  // the new file has begun.
  auto first_picture = [&](int64_t entry) {
    stub.queue_event(kStartFile, 0, 0, entry);
    stub.queue_event(kPlaybackRestart);
    player.poll_events();
  };
  auto paint = [&] {
    player.render_frame({0, 0, 640, 360}, view);
    return FakeGl::take();
  };
  // Skips the leading calls that make a framebuffer; the start is clamped so a shorter list gives
  // an empty tail.
  auto tail = [](const std::vector<std::string>& calls, size_t from) {
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())),
                                    calls.end());
  };
  stub.set_playlist_entry_id(1);
  player.load("http://127.0.0.1/live/1.ts", "One");
  first_picture(1);
  std::vector<std::string> calls = paint();
  // The first paint makes texture 1 and framebuffer 2 in its first three calls, then copies from
  // 2.
  EXPECT_EQ(tail(calls, 3), blit_from(2));

  // The stream ends: its picture stays, from the framebuffer it is in, and
  // libmpv is given a new one.
  stub.queue_event(kEndFile, kReasonEof, 0, 1);
  player.poll_events();
  EXPECT_TRUE(player.awaiting_picture());
  calls = paint();
  // Nine calls: a new texture 3 and framebuffer 4 for libmpv, then the copy still taken from 2,
  // the kept picture.
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"GenTextures 3", "GenFramebuffers 4", "TexImage2D 640 360"}));
  EXPECT_EQ(tail(calls, 3), blit_from(2));

  // Tried again: still that picture, until the new file's first one.
  stub.set_playlist_entry_id(2);
  // The last argument makes this load a reconnection, so the picture kept in 2 is still the one
  // copied.
  player.load("http://127.0.0.1/live/1.ts", "One", std::nullopt, true);
  EXPECT_EQ(paint(), blit_from(2));
  EXPECT_TRUE(player.awaiting_picture());
  // Its playback starts; its first picture drawn takes over.
  first_picture(2);
  // Still awaiting after playback restarts; the switch happens on the first paint after it.
  EXPECT_TRUE(player.awaiting_picture());
  calls = paint();
  EXPECT_FALSE(player.awaiting_picture());
  // Eight calls: the kept framebuffer 2 and texture 1 are deleted, then the copy comes from 4.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
            (std::vector<std::string>{"DeleteFramebuffers 2", "DeleteTextures 1"}));
  EXPECT_EQ(tail(calls, 2), blit_from(4));

  // Another stream after an end: black, and the kept picture goes.
  stub.queue_event(kEndFile, kReasonEof, 0, 2);
  player.poll_events();
  // After this end a framebuffer is made again, and the copy still comes from 4.
  EXPECT_EQ(tail(paint(), 3), blit_from(4));
  stub.set_playlist_entry_id(3);
  player.load("http://127.0.0.1/live/2.ts", "Two");
  // A load that is not a reconnection deletes the kept picture and copies nothing, so only the
  // restoring binds remain.
  EXPECT_EQ(paint(), (std::vector<std::string>{"DeleteFramebuffers 4", "DeleteTextures 3", "BindFramebuffer 36008 3",
                                               "BindFramebuffer 36009 7"}));
}

TEST(MpvRender, WithoutARenderContextNothingIsEverDrawn) {
  FakeGl::take();
  // This stub variant fails to make a render context.
  StubPlayer stub(&FakeGl::proc_address, KERNO_STUB_MPV_FAILING_RENDER_CONTEXT);
  Mpv& player = stub.player();
  PaintView view{.clip = {0, 0, 640, 360}, .pixels_per_point = 1.0f, .window_width = 640, .window_height = 360};
  player.render_frame({0, 0, 640, 360}, view);
  player.render_frame({0, 0, 640, 360}, view);
  EXPECT_TRUE(FakeGl::take().empty());
  // The failed context is not tried again, so repeated frames journal nothing.
  EXPECT_TRUE(stub.take_journal().empty());  // never tried again
  EXPECT_FALSE(player.painted_recently());
  // The player itself goes on: sound plays, commands work.
  player.load("http://127.0.0.1/a.ts", "A");
  EXPECT_EQ(stub.take_journal().size(), 4u);  // title, start, loadfile, unpause
}

TEST(MpvRender, ShutDownFreesInOrderAndLaterPaintsDrawNothing) {
  FakeGl::take();
  StubPlayer stub(&FakeGl::proc_address);
  Mpv& player = stub.player();
  PaintView view{.clip = {0, 0, 640, 360}, .pixels_per_point = 1.0f, .window_width = 640, .window_height = 360};
  // The callback is taken before shutdown and painted after it.
  MpvPaint pending = player.paint_callback({0, 0, 640, 360});
  player.render_frame({0, 0, 640, 360}, view);
  FakeGl::take();
  stub.take_journal();

  // The render context is freed before the core is destroyed, and two GL deletions are recorded.
  player.shutdown(true);
  EXPECT_EQ(stub.take_journal(), (std::vector<std::string>{"render_context_free", "terminate_destroy"}));
  std::vector<std::string> deleted = FakeGl::take();
  EXPECT_EQ(deleted.size(), 2u);

  // The stale callback draws nothing and calls nothing in libmpv, and a poll after shutdown gives
  // no events.
  pending.paint(view);
  EXPECT_TRUE(FakeGl::take().empty());
  EXPECT_TRUE(stub.take_journal().empty());
  EXPECT_TRUE(player.poll_events().empty());
}

}  // namespace
}  // namespace kerno
