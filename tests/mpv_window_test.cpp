// The built-in player with the real libmpv, drawing into a real window:
// media made by ffmpeg, served from loopback, read back from the framebuffer.

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "mpv/mpv.hpp"
#include "platform/dynamic_library.hpp"
#include "support/fake_provider.hpp"
#include "support/media_server.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;
using testing::MediaServer;
using testing::TempFolder;
using testing::make_media;

constexpr int kWidth = 640, kHeight = 360;
constexpr auto kPatience = std::chrono::seconds(120);

std::atomic<int> wakeups{0};

// The test pattern as one MPEG-TS file, "clip.ts" in `folder`.
void make_clip(const fs::path& folder) {
  ASSERT_TRUE(make_media("-f mpegts '" + (folder / "clip.ts").string() + "'"));
}

class MpvWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    if (!platform::DynamicLibrary::open_by_name(platform::kLibmpvFileName).ok()) GTEST_SKIP() << "no libmpv";
    ASSERT_TRUE(glfwInit());
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window_ = glfwCreateWindow(kWidth, kHeight, "Kerno player test", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    glfwMakeContextCurrent(window_);
    glfwPollEvents();

    MpvHost host{.wake =
                     [] {
                       ++wakeups;
                       glfwPostEmptyEvent();
                     },
                 .gl_proc_address = [](const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }};
    Result<MpvCore> core = Mpv::start_core(LibmpvSearch{.files = {}, .system_name = platform::kLibmpvFileName},
                                           MpvInit{.volume = 50, .sub_scale = 1.0});
    ASSERT_TRUE(core.ok()) << core.error();
    player_.emplace(Mpv::attach(std::move(core).value(), host));
    // No sound card here: without a null output a file with sound fails.
    player_->set_property("ao", "null");
  }

  void TearDown() override {
    if (player_) player_->shutdown(true);
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }

  // Runs frames like the application does (wait, drain events, paint) until
  // `done` holds or patience runs out; the frame's pixels are read back
  // (top row first, RGB) before each swap.
  bool run_frames(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      glfwWaitEventsTimeout(0.02);
      for (MpvEvent& event : player_->poll_events()) events_.push_back(std::move(event));
      glViewport(0, 0, kWidth, kHeight);
      glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      PaintView view{.clip = {0, 0, kWidth, kHeight}, .pixels_per_point = 1.0f, .window_width = kWidth,
                     .window_height = kHeight};
      player_->paint_callback({0, 0, kWidth, kHeight}).paint(view);
      // Asked at once: reading the frame back may take long on a busy machine.
      painted_recently_ = player_->painted_recently();
      read_back();
      glfwSwapBuffers(window_);
      if (done()) return true;
    }
    return false;
  }

  void read_back() {
    std::vector<unsigned char> bottom_up(kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    pixels_.resize(bottom_up.size());
    for (int row = 0; row < kHeight; ++row) {
      std::copy_n(bottom_up.begin() + (kHeight - 1 - row) * kWidth * 3, kWidth * 3, pixels_.begin() + row * kWidth * 3);
    }
  }

  bool saw(MpvEventKind kind) const {
    return std::any_of(events_.begin(), events_.end(), [&](const MpvEvent& e) { return e.kind == kind; });
  }

  GLFWwindow* window_ = nullptr;
  std::optional<Mpv> player_;
  std::vector<MpvEvent> events_;
  std::vector<unsigned char> pixels_;  // the last frame, top row first
  bool painted_recently_ = false;      // as the player said right after the last paint
};

// One frame of the test pattern as ffmpeg decodes it, top row first.
std::vector<unsigned char> reference_frame(const fs::path& clip, const fs::path& folder) {
  fs::path raw = folder / "reference.rgb";
  std::string command = "ffmpeg -v error -nostdin -y -i '" + clip.string() +
                        "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Whether `frame` shows the test pattern of `reference`: every sample point in
// a still and even part of the pattern (away from the moving gradient band,
// the running clock and colour edges) has the reference's colour.
bool shows_pattern(const std::vector<unsigned char>& frame, const std::vector<unsigned char>& reference) {
  if (frame.size() != reference.size() || reference.empty()) return false;
  auto at = [](const std::vector<unsigned char>& image, int x, int y, int channel) {
    return static_cast<int>(image[(y * kWidth + x) * 3 + channel]);
  };
  int compared = 0;
  for (int y = 20; y < kHeight; y += 40) {
    for (int x = 20; x < kWidth; x += 40) {
      bool moving = (y > 250 && y < 330) || (x > 480 && x < 600 && y > 100 && y < 250);
      bool even = true;
      for (int dy = -4; dy <= 4 && even; ++dy) {
        for (int dx = -4; dx <= 4 && even; ++dx) {
          for (int c = 0; c < 3; ++c) even = even && std::abs(at(reference, x + dx, y + dy, c) - at(reference, x, y, c)) < 12;
        }
      }
      if (moving || !even) continue;
      ++compared;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(at(frame, x, y, c) - at(reference, x, y, c)) > 40) return false;
      }
    }
  }
  return compared > 40;
}

TEST_F(MpvWindow, PlaysMpegTsAndHlsIntoTheWindow) {
  TempFolder media;
  ASSERT_NO_FATAL_FAILURE(make_clip(media.path()));
  fs::create_directories(media.path() / "hls");
  ASSERT_TRUE(make_media("-f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod '" +
                         (media.path() / "hls" / "index.m3u8").string() + "'"));
  std::vector<unsigned char> reference = reference_frame(media.path() / "clip.ts", media.path());
  ASSERT_EQ(reference.size(), size_t(kWidth * kHeight * 3));
  MediaServer server(media.path());
  // The pattern stays on screen until the loop has seen it, however slowly a
  // busy machine runs the frames: five seconds of it could end first.
  player_->set_property("loop-file", "inf");

  for (const char* path : {"/clip.ts", "/hls/index.m3u8"}) {
    SCOPED_TRACE(path);
    events_.clear();
    uint64_t frames_before = player_->frame_count();
    player_->load(server.url(path), "Test pattern");
    // "Recently" is measured on a clock: asked right after a paint (here, in
    // the frame loop), not whenever a busy machine gets to the next line.
    bool painted_recently = false;
    bool shown = run_frames([&] {
      painted_recently = player_->painted_recently();
      return saw(MpvEventKind::Loaded) && shows_pattern(pixels_, reference) && painted_recently;
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(painted_recently);
    EXPECT_FALSE(saw(MpvEventKind::Failed));
    EXPECT_GT(player_->frame_count(), frames_before);
    EXPECT_EQ(player_->get_string("media-title"), "Test pattern");
    EXPECT_GT(player_->get_i64("video-params/w").value_or(0), 0);
  }
  EXPECT_GT(wakeups.load(), 0);
}

TEST_F(MpvWindow, ANewFileShowsBlackUntilItsFirstPicture) {
  TempFolder media;
  ASSERT_NO_FATAL_FAILURE(make_clip(media.path()));
  std::vector<unsigned char> reference = reference_frame(media.path() / "clip.ts", media.path());
  MediaServer server(media.path());
  player_->load(server.url("/clip.ts"), "Test pattern");
  ASSERT_TRUE(run_frames([&] { return shows_pattern(pixels_, reference); }));
  EXPECT_FALSE(player_->awaiting_picture());

  // A stream that answers its headers and then nothing: it opens, never plays.
  testing::RawServer silent("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n", std::chrono::seconds(60));
  events_.clear();
  player_->load(silent.url("/stalled.ts"), "Stalled");
  EXPECT_TRUE(player_->awaiting_picture());
  bool old_picture_shown = false;
  int frames_after_start = 0;
  ASSERT_TRUE(run_frames([&] {
    old_picture_shown = old_picture_shown || shows_pattern(pixels_, reference);
    if (saw(MpvEventKind::Started)) ++frames_after_start;
    return frames_after_start >= 10;
  }));
  EXPECT_FALSE(old_picture_shown);
  EXPECT_TRUE(player_->awaiting_picture());

  // The next file that plays shows its picture again.
  player_->load(server.url("/clip.ts"), "Test pattern");
  EXPECT_TRUE(run_frames([&] { return shows_pattern(pixels_, reference); }));
  EXPECT_FALSE(player_->awaiting_picture());
}

// A reconnection pauses on the last picture: once the stream has ended, and
// while the next load opens and until its own first picture, the window
// shows the picture it last showed, never black.
TEST_F(MpvWindow, AReconnectionKeepsTheLastPicture) {
  TempFolder media;
  ASSERT_NO_FATAL_FAILURE(make_clip(media.path()));
  std::vector<unsigned char> reference = reference_frame(media.path() / "clip.ts", media.path());
  MediaServer server(media.path());
  player_->load(server.url("/clip.ts"), "Test pattern");
  ASSERT_TRUE(run_frames([&] { return shows_pattern(pixels_, reference); }));
  ASSERT_TRUE(run_frames([&] { return saw(MpvEventKind::Ended); }));
  EXPECT_TRUE(shows_pattern(pixels_, reference));

  // Ended: the picture stays. Then a try that opens and never plays.
  testing::RawServer silent("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n", std::chrono::seconds(60));
  events_.clear();
  bool black_shown = false;
  int frames_after_end = 0;
  ASSERT_TRUE(run_frames([&] {
    black_shown = black_shown || !shows_pattern(pixels_, reference);
    return ++frames_after_end >= 5;
  }));
  player_->load(silent.url("/stalled.ts"), "Stalled", std::nullopt, true);
  EXPECT_TRUE(player_->awaiting_picture());
  int frames_after_start = 0;
  ASSERT_TRUE(run_frames([&] {
    black_shown = black_shown || !shows_pattern(pixels_, reference);
    if (saw(MpvEventKind::Started)) ++frames_after_start;
    return frames_after_start >= 10;
  }));
  EXPECT_FALSE(black_shown);
  EXPECT_TRUE(player_->awaiting_picture());

  // The stream back: its own pictures take over.
  events_.clear();
  player_->load(server.url("/clip.ts"), "Test pattern", std::nullopt, true);
  EXPECT_TRUE(run_frames([&] { return !player_->awaiting_picture() && shows_pattern(pixels_, reference); }));

  // Another stream never shows the one before, kept or not.
  ASSERT_TRUE(run_frames([&] { return saw(MpvEventKind::Ended); }));
  testing::RawServer other("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n", std::chrono::seconds(60));
  events_.clear();
  player_->load(other.url("/other.ts"), "Other");
  bool old_picture_shown = false;
  frames_after_start = 0;
  ASSERT_TRUE(run_frames([&] {
    old_picture_shown = old_picture_shown || shows_pattern(pixels_, reference);
    if (saw(MpvEventKind::Started)) ++frames_after_start;
    return frames_after_start >= 10;
  }));
  EXPECT_FALSE(old_picture_shown);
}

TEST_F(MpvWindow, MissingAddressEndsAsFailure) {
  TempFolder media;
  MediaServer server(media.path());
  player_->load(server.url("/missing.ts"), "Missing");
  ASSERT_TRUE(run_frames([&] { return saw(MpvEventKind::Failed); }));
  auto failed = std::find_if(events_.begin(), events_.end(), [](auto& e) { return e.kind == MpvEventKind::Failed; });
  EXPECT_FALSE(failed->message.empty());
  EXPECT_FALSE(saw(MpvEventKind::Loaded));
}

TEST_F(MpvWindow, FailureOfAReplacedFileDoesNotReachTheNewOne) {
  TempFolder media;
  ASSERT_NO_FATAL_FAILURE(make_clip(media.path()));
  MediaServer server(media.path());
  player_->load(server.url("/missing.ts"), "Missing");
  // Let the first file fail, its end waiting unread in the queue, before the
  // second is loaded: once its request was refused, the player goes idle.
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while ((server.not_found_count() == 0 || !player_->get_flag("idle-active")) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(player_->get_flag("idle-active"));
  player_->load(server.url("/clip.ts"), "Clip");
  ASSERT_TRUE(run_frames([&] { return saw(MpvEventKind::Loaded) && player_->frame_count() > 0; }));
  EXPECT_FALSE(saw(MpvEventKind::Failed));
}

TEST_F(MpvWindow, ShutDownWhilePlaying) {
  TempFolder media;
  ASSERT_NO_FATAL_FAILURE(make_clip(media.path()));
  MediaServer server(media.path());
  player_->load(server.url("/clip.ts"), "Clip");
  ASSERT_TRUE(run_frames([&] { return saw(MpvEventKind::Loaded) && player_->frame_count() > 2; }));

  MpvPaint pending = player_->paint_callback({0, 0, kWidth, kHeight});
  player_->shutdown(true);
  // A paint still queued for this frame draws nothing.
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  pending.paint({.clip = {0, 0, kWidth, kHeight}, .pixels_per_point = 1.0f, .window_width = kWidth,
                 .window_height = kHeight});
  read_back();
  EXPECT_EQ(std::vector<int>(pixels_.begin(), pixels_.begin() + 3), (std::vector<int>{0, 0, 255}));
  EXPECT_TRUE(player_->poll_events().empty());
  player_.reset();
}

}  // namespace
}  // namespace kerno
