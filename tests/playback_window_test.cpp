// Playback control with the real libmpv in a real window: the application
// object plays media made by ffmpeg and served from loopback, and its
// per-frame step reacts to what really happens.

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/app.hpp"
#include "catalog/sections.hpp"
#include "mpv/mpv.hpp"
#include "mpv/mpv_player.hpp"
#include "net/address.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/file_chooser.hpp"
#include "players/tracks.hpp"
#include "support/app_fakes.hpp"
#include "support/fake_provider.hpp"
#include "support/media_server.hpp"
#include "support/player_test_support.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

namespace fs = std::filesystem;
using testing::MediaServer;
using testing::TempFolder;

constexpr int kWidth = 480, kHeight = 270;
constexpr auto kPatience = std::chrono::seconds(40);

class PlaybackWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    if (!platform::DynamicLibrary::open_by_name(platform::kLibmpvFileName).ok()) GTEST_SKIP() << "no libmpv";
    ASSERT_TRUE(glfwInit());
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    window_ = glfwCreateWindow(kWidth, kHeight, "Kerno playback test", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    glfwMakeContextCurrent(window_);
    glfwPollEvents();
    ASSERT_TRUE(save_store(Store{}).ok());

    AppEnv env = harness_.env();
    // As the window program does: the core started by the job, tied to the
    // window on this thread.
    env.start_player = [this](const MpvInit& init) -> Result<PlayerAttach> {
      Result<MpvCore> core = Mpv::start_core(LibmpvSearch{.files = {}, .system_name = platform::kLibmpvFileName}, init);
      if (!core.ok()) return fail(core.error());
      return PlayerAttach([this, core = std::move(core).value()]() -> std::shared_ptr<BuiltinPlayer> {
        MpvHost host{.wake = [] { glfwPostEmptyEvent(); },
                     .gl_proc_address = [](const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }};
        mpv_.emplace(Mpv::attach(core, std::move(host)));
        // No sound card here: without a null output a file with sound fails.
        mpv_->set_property("ao", "null");
        return std::make_shared<MpvPlayer>(*mpv_);
      });
    };
    env.choose_file = [](const platform::FileChoice& choice) { return platform::ask_for_file(choice); };
    // Every address here is on loopback.
    env.check_address = [](std::string_view url, std::string_view user_agent, const std::atomic<bool>* cancelled) {
      return check_address(url, kAddressCheckDeadline, user_agent, cancelled);
    };
    app_ = std::make_unique<App>(std::move(env));
    harness_.finish_player_start(*app_);
    ASSERT_TRUE(app_->player) << app_->player_error.value_or("");
    started_ = std::chrono::steady_clock::now();
  }

  void TearDown() override {
    if (app_) app_->on_exit(true);
    app_.reset();
    mpv_.reset();
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }

  // Frames as the window program runs them (step, paint, swap) until `done`
  // holds or patience runs out; the GUI clock is the real one.
  bool run_frames(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      glfwWaitEventsTimeout(0.02);
      const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      app_->begin_frame(now, {});
      glViewport(0, 0, kWidth, kHeight);
      glClear(GL_COLOR_BUFFER_BIT);
      PaintView view{.clip = {0, 0, kWidth, kHeight}, .pixels_per_point = 1.0f, .window_width = kWidth,
                     .window_height = kHeight};
      if (app_->now_playing) mpv_->paint_callback({0, 0, kWidth, kHeight}).paint(view);
      glfwSwapBuffers(window_);
      app_->end_frame(now);
      if (done()) return true;
    }
    return false;
  }

  PlaybackState state() const { return app_->now_playing ? app_->now_playing->status.state : PlaybackState::Opening; }

  // The notices shown, but the one a computer without sound output gets.
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    for (const Toast& toast : app_->toasts) {
      if (toast.text != kNoSoundMessage) texts.push_back(toast.text);
    }
    return texts;
  }

  static Item item(ItemKind kind, const std::string& key, const std::string& url) {
    return make_item({.key = key, .kind = kind, .name = key, .url = url});
  }

  testing::TempDataDir dir_;
  testing::AppHarness harness_;
  GLFWwindow* window_ = nullptr;
  std::optional<Mpv> mpv_;
  std::unique_ptr<App> app_;
  std::chrono::steady_clock::time_point started_;
};

TEST_F(PlaybackWindow, MissingHlsFormFallsBackToTheStreamAndIsRemembered) {
  TempFolder media;
  fs::create_directories(media.path() / "live" / "u" / "p");
  ASSERT_TRUE(testing::make_media("-f mpegts '" + (media.path() / "live/u/p/1.ts").string() + "'"));
  fs::copy_file(media.path() / "live/u/p/1.ts", media.path() / "live/u/p/2.ts");
  MediaServer server(media.path());

  app_->play_item(item(ItemKind::Live, "one", server.url("/live/u/p/1.ts")), "");
  EXPECT_EQ(app_->now_playing->url, server.url("/live/u/p/1.m3u8"));
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing; }));
  EXPECT_EQ(server.request_count("/live/u/p/1.m3u8"), 1u);
  EXPECT_GE(server.request_count("/live/u/p/1.ts"), 1u);
  EXPECT_TRUE(app_->hls_failed_hosts.contains(server.host()));
  EXPECT_TRUE(notices().empty());

  app_->play_item(item(ItemKind::Live, "two", server.url("/live/u/p/2.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing; }));
  EXPECT_EQ(server.request_count("/live/u/p/2.m3u8"), 0u);
  EXPECT_GE(server.request_count("/live/u/p/2.ts"), 1u);
}

// A channel in its HLS form whose playlist starts answering 404 while its own address still plays: the
// reconnection tries its own address at once, plays there, and keeps to it for the run.
TEST_F(PlaybackWindow, AReconnectionWhosePlaylistIsGoneFallsBackToTheStream) {
  TempFolder media;
  const fs::path folder = media.path() / "live" / "u" / "p";
  fs::create_directories(folder);
  ASSERT_TRUE(testing::make_media("-f mpegts '" + (folder / "1.ts").string() + "'"));
  ASSERT_TRUE(testing::make_media("-f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod -hls_segment_filename '" +
                                  (folder / "part%d.ts").string() + "' '" + (folder / "1.m3u8").string() + "'"));
  MediaServer server(media.path());
  app_->play_item(item(ItemKind::Live, "one", server.url("/live/u/p/1.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing; }));
  EXPECT_EQ(app_->now_playing->url, server.url("/live/u/p/1.m3u8"));
  EXPECT_EQ(server.request_count("/live/u/p/1.ts"), 0u);
  fs::remove(folder / "1.m3u8");
  // Its five seconds end: the channel is reconnected, and its playlist is gone.
  ASSERT_TRUE(run_frames([&] { return app_->now_playing->reconnecting; }));
  const auto broke = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_frames([&] {
    return state() == PlaybackState::Playing && app_->now_playing->url == server.url("/live/u/p/1.ts");
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - broke, std::chrono::seconds(10));
  EXPECT_GE(server.request_count("/live/u/p/1.m3u8"), 2u);  // the first load and the reconnection's
  EXPECT_GE(server.request_count("/live/u/p/1.ts"), 1u);
  EXPECT_TRUE(app_->hls_failed_hosts.contains(server.host()));
  EXPECT_TRUE(notices().empty());
}

// A provider's stream that points at this computer's files (an HLS list,
// an M3U list, an EDL file, each served over the network) opens none of
// them; the same file listed in an M3U file the user chose plays.
TEST_F(PlaybackWindow, ANetworkStreamNeverOpensALocalFile) {
  TempFolder local;
  const fs::path file = local.path() / "private.ts";
  ASSERT_TRUE(testing::make_media("-f mpegts '" + file.string() + "'"));
  const std::string file_url = "file://" + file.string();
  TempFolder media;
  std::ofstream(media.path() / "hls.m3u8") << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXTINF:5.0,\n"
                                           << file_url << "\n#EXT-X-ENDLIST\n";
  std::ofstream(media.path() / "list.m3u") << "#EXTM3U\n#EXTINF:-1,Private\n" << file_url << "\n";
  std::ofstream(media.path() / "path.m3u") << "#EXTM3U\n" << file.string() << "\n";
  std::ofstream(media.path() / "cut.edl") << "# mpv EDL v0\n" << file.string() << ",0,2\n";
  MediaServer server(media.path());
  const char* lists[] = {"/hls.m3u8", "/list.m3u", "/path.m3u", "/cut.edl"};
  auto play = [&](const std::string& url) {
    app_->play_item(item(ItemKind::Movie, url, url), "");
    EXPECT_TRUE(run_frames([&] { return state() == PlaybackState::Failed || state() == PlaybackState::Playing; }));
    return state();
  };
  for (const char* list : lists) EXPECT_EQ(play(server.url(list)), PlaybackState::Failed) << list;

  // The lists do lead to a file the player can read: allowed to, it plays them.
  mpv_->set_property("load-unsafe-playlists", "yes");
  for (const char* list : lists) EXPECT_EQ(play(server.url(list)), PlaybackState::Playing) << list;
  mpv_->set_property("load-unsafe-playlists", "no");

  // An M3U file the user chose may list the files it plays.
  app_->store.playlists = {testing::file_playlist(1, (local.path() / "mine.m3u").string())};
  app_->store.active = 1;
  EXPECT_EQ(play(file_url), PlaybackState::Playing);
  EXPECT_EQ(play(file.string()), PlaybackState::Playing);
}

// A provider's stream that the server sends on to a local file: the player
// opens nothing, and the failure says why instead of an outage.
TEST_F(PlaybackWindow, AStreamRedirectedToAFileIsRefusedWithItsSentence) {
  TempFolder local;
  const fs::path file = local.path() / "private.ts";
  ASSERT_TRUE(testing::make_media("-f mpegts '" + file.string() + "'"));
  testing::FakeProvider provider;
  provider.set_path("/movie/u/p/1.ts", testing::redirect_answer("file://" + file.string()));
  app_->play_item(item(ItemKind::Movie, "film", provider.url("/movie/u/p/1.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Failed || state() == PlaybackState::Playing; }));
  ASSERT_EQ(state(), PlaybackState::Failed);
  ASSERT_EQ(harness_.jobs->count(JobKind::AddressCheck), 1u);
  harness_.jobs->run(JobKind::AddressCheck);
  ASSERT_TRUE(run_frames([&] { return app_->now_playing->status.refused; }));
  EXPECT_EQ(app_->now_playing->status.message,
            "The server " + provider.base() + " sent this stream to a file:// address, which Kerno doesn't open.");
}

TEST_F(PlaybackWindow, AnAudioOnlyChannelThatKeepsEndingFails) {
  TempFolder media;
  fs::create_directories(media.path() / "live");
  ASSERT_TRUE(testing::run_ffmpeg("-f lavfi -i sine=duration=1 -c:a aac -f mpegts '" +
                                  (media.path() / "live/radio.ts").string() + "'"));
  MediaServer server(media.path());
  app_->store.settings.live_ts_only = true;
  app_->reconnect_policy.give_up_after = 4.0;  // the tries end within the test
  app_->play_item(item(ItemKind::Live, "radio", server.url("/live/radio.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Failed; }));
  EXPECT_EQ(app_->now_playing->status.message,
            "The channel stopped broadcasting from " + server_address(server.url("/")) + ".");
  EXPECT_GE(app_->now_playing->reconnect_attempts, 2u);
  EXPECT_GE(server.request_count("/live/radio.ts"), 3u);
}

// A server that answers with a length and cuts every answer short: it is
// asked again only at the policy's pace, and the session ends failed instead
// of "Opening…" for ever.
TEST_F(PlaybackWindow, AServerThatCutsItsAnswersShortIsNotStormed) {
  TempFolder media;
  const fs::path file = media.path() / "start.ts";
  ASSERT_TRUE(testing::make_media("-f mpegts '" + file.string() + "'"));
  std::ifstream in(file, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(stream.size(), 64u * 1024);
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {{"a few bytes", std::string(122, 'G')}, {"a stream's first part", stream.substr(0, 64 * 1024)}};
  app_->store.settings.live_ts_only = true;
  app_->reconnect_policy.give_up_after = 6.0;  // the tries end within the test
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RawServer server("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: 1000000\r\n\r\n" +
                              c.body);
    app_->play_item(item(ItemKind::Live, c.name, server.url("/live/u/p/1.ts")), "");
    const auto played = std::chrono::steady_clock::now();
    ASSERT_TRUE(run_frames([&] {
      return state() == PlaybackState::Failed || std::chrono::steady_clock::now() - played >= std::chrono::seconds(10);
    }));
    EXPECT_LE(server.connections(), 30u);
    ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Failed; }));
    EXPECT_LE(server.connections(), 30u);
  }
}

TEST_F(PlaybackWindow, AFrozenPictureIsReloaded) {
  TempFolder media;
  fs::create_directories(media.path() / "live");
  // Two seconds of pictures, then twenty of sound alone: the picture stays
  // on its last frame while the clock runs on.
  ASSERT_TRUE(testing::run_ffmpeg(
      "-f lavfi -i testsrc=size=320x180:rate=25:duration=2 -f lavfi -i sine=duration=20 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -f mpegts '" +
      (media.path() / "live/frozen.ts").string() + "'"));
  MediaServer server(media.path());
  app_->store.settings.live_ts_only = true;
  app_->play_item(item(ItemKind::Live, "frozen", server.url("/live/frozen.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && mpv_->frame_count() > 0; }));
  // Past the last picture (opening a file may take more than one request).
  ASSERT_TRUE(run_frames([&] { return app_->readings.position > 2.5; }));
  const size_t requests = server.request_count("/live/frozen.ts");
  double furthest = 0;
  ASSERT_TRUE(run_frames([&] {
    furthest = std::max(furthest, app_->readings.position);
    return server.request_count("/live/frozen.ts") > requests;
  }));
  // The last picture came at 2 s: the clock ran on for 3 s more before the reload.
  EXPECT_GE(furthest, 4.9);
  EXPECT_EQ(app_->now_playing->reconnect_attempts, 0u);  // a reload, not a reconnection
}

TEST_F(PlaybackWindow, AFilmEndsAsFinished) {
  TempFolder media;
  ASSERT_TRUE(testing::run_ffmpeg("-f lavfi -i testsrc=size=320x180:rate=25:duration=1 -c:v libx264 -preset "
                                  "ultrafast -pix_fmt yuv420p -f mpegts '" +
                                  (media.path() / "film.ts").string() + "'"));
  MediaServer server(media.path());
  app_->play_item(item(ItemKind::Movie, "film", server.url("/film.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Finished; }));
  EXPECT_EQ(app_->now_playing->url, server.url("/film.ts"));  // films are never rewritten
}

// A minute-long film as one MPEG-TS file, sent with its length a little
// faster than it plays, as a provider sends a film.
testing::FakeAnswer paced_film(const fs::path& folder) {
  testing::FakeAnswer film;
  const fs::path file = folder / "film.ts";
  if (!testing::run_ffmpeg("-f lavfi -i testsrc=size=320x180:rate=25:duration=60 -c:v libx264 -preset ultrafast "
                           "-pix_fmt yuv420p -g 25 -f mpegts '" +
                           file.string() + "'"))
    return film;
  std::ifstream in(file, std::ios::binary);
  film.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  film.chunk = film.body.size() / 60 / 8;
  film.pause = std::chrono::milliseconds(100);
  return film;
}

// The read-ahead each load sets is the one the player keeps: a live channel
// that arrives faster than it plays holds its 20 s, and a film loaded after it
// reads further ahead again.
TEST_F(PlaybackWindow, EachLoadKeepsItsOwnReadAhead) {
  TempFolder media;
  testing::FakeAnswer stream = paced_film(media.path());
  ASSERT_FALSE(stream.body.empty());
  stream.chunk = 0;
  stream.pause = std::chrono::milliseconds(0);
  testing::FakeProvider provider;
  testing::FakeAnswer live = stream;
  live.live = true;
  provider.set_path("/live/u/p/1.ts", live);
  provider.set_path("/movie/u/p/7.ts", stream);
  auto buffered = [&] { return mpv_->get_f64("demuxer-cache-duration").value_or(0.0); };

  app_->play_item(item(ItemKind::Live, "channel", provider.url("/live/u/p/1.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && buffered() > 19.0; }));
  // Full: it holds there while the rest of the minute waits on the line.
  const auto full = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_frames([&] {
    EXPECT_LT(buffered(), 21.5);
    return std::chrono::steady_clock::now() - full > std::chrono::seconds(2);
  }));
  EXPECT_NEAR(mpv_->get_f64("cache-secs").value_or(0.0), 20.0, 0.01);

  app_->play_item(item(ItemKind::Movie, "film", provider.url("/movie/u/p/7.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && buffered() > 30.0; }));
}

TEST_F(PlaybackWindow, AFilmWhoseProviderDropsGoesOnWhereItStopped) {
  TempFolder media;
  const testing::FakeAnswer film = paced_film(media.path());
  ASSERT_FALSE(film.body.empty());
  auto provider = std::make_unique<testing::FakeProvider>();
  const int port = provider->port();
  provider->set_path("/movie/u/p/7.ts", film);
  app_->play_item(item(ItemKind::Movie, "film", provider->url("/movie/u/p/7.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && app_->readings.position > 4.0; }));

  provider.reset();  // down for a moment, mid-film
  const auto down = std::chrono::steady_clock::now();
  double reached = 0.0;
  bool reconnecting = false;
  ASSERT_TRUE(run_frames([&] {
    if (state() == PlaybackState::Playing) reached = std::max(reached, app_->readings.position);
    reconnecting = reconnecting || app_->now_playing->reconnecting;
    return reconnecting && std::chrono::steady_clock::now() - down > std::chrono::seconds(2);
  }));
  provider = std::make_unique<testing::FakeProvider>(port);
  provider->set_path("/movie/u/p/7.ts", film);
  // Back: it plays on from about where it stopped, never "Finished".
  ASSERT_TRUE(run_frames([&] {
    EXPECT_NE(state(), PlaybackState::Finished);
    return provider->request_count() > 0 && state() == PlaybackState::Playing && !app_->readings.awaiting_picture &&
           app_->readings.position > 0.0;
  }));
  EXPECT_GE(app_->readings.position, reached - 2.0);
  EXPECT_LT(app_->readings.position, reached + 10.0);
}

TEST_F(PlaybackWindow, AFilmWhoseProviderStaysDownIsTriedAgainFromWhereItStopped) {
  TempFolder media;
  const testing::FakeAnswer film = paced_film(media.path());
  ASSERT_FALSE(film.body.empty());
  auto provider = std::make_unique<testing::FakeProvider>();
  const int port = provider->port();
  provider->set_path("/movie/u/p/7.ts", film);
  app_->play_item(item(ItemKind::Movie, "film", provider->url("/movie/u/p/7.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && app_->readings.position > 4.0; }));

  app_->reconnect_policy.give_up_after = 5.0;  // the tries end within the test
  provider.reset();  // gone for good
  double reached = 0.0;
  ASSERT_TRUE(run_frames([&] {
    if (state() == PlaybackState::Playing) reached = std::max(reached, app_->readings.position);
    return state() == PlaybackState::Failed || state() == PlaybackState::Finished;
  }));
  ASSERT_EQ(state(), PlaybackState::Failed);
  // Each try was refused; the fault is still the lost connection.
  const PlaybackStatus lost{PlaybackState::Failed, kFilmBrokeOffMessage, false, true};
  EXPECT_EQ(app_->now_playing->status, lost);
  EXPECT_EQ(harness_.jobs->count(JobKind::AddressCheck), 0u);

  // "Try again" while it is still away: the same lost connection.
  app_->reopen_in_builtin_player();
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Failed; }));
  EXPECT_EQ(app_->now_playing->status, lost);
  EXPECT_EQ(harness_.jobs->count(JobKind::AddressCheck), 0u);

  // The user's "Try again" once it is back: on from where it stopped.
  provider = std::make_unique<testing::FakeProvider>(port);
  provider->set_path("/movie/u/p/7.ts", film);
  app_->reopen_in_builtin_player();
  ASSERT_TRUE(run_frames([&] {
    return state() == PlaybackState::Playing && !app_->readings.awaiting_picture && app_->readings.position > 0.0;
  }));
  EXPECT_GE(app_->readings.position, reached - 2.0);
  EXPECT_LT(app_->readings.position, reached + 10.0);
}

TEST_F(PlaybackWindow, TheScreenshotKeyWritesAPictureIntoPicturesKerno) {
  TempFolder home;
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  TempFolder media;
  ASSERT_TRUE(testing::make_media("-f mpegts '" + (media.path() / "clip.ts").string() + "'"));
  MediaServer server(media.path());
  app_->play_item(item(ItemKind::Movie, "Clip: one/two", server.url("/clip.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && mpv_->frame_count() > 2; }));

  app_->player_keys({.screenshot = true});
  // The frames go on while the player writes it; the notice comes with its answer.
  ASSERT_TRUE(run_frames([&] { return !notices().empty(); }));
  const fs::path folder = home.path() / "Pictures" / "Kerno";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  ::setenv("HOME", old_home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".png");
  EXPECT_EQ(files[0].filename().string().rfind("Clip_ one_two ", 0), 0u);
  std::ifstream in(files[0], std::ios::binary);
  char signature[4] = {};
  in.read(signature, 4);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_EQ(notices(), std::vector<std::string>{"Screenshot saved to ~/Pictures/Kerno"});
}

TEST_F(PlaybackWindow, AChosenSubtitleFileBecomesATrack) {
  TempFolder media;
  ASSERT_TRUE(testing::make_media("-f mpegts '" + (media.path() / "clip.ts").string() + "'"));
  // ffmpeg writes the subtitle file from a small WebVTT source.
  std::ofstream(media.path() / "source.vtt") << "WEBVTT\n\n00:00.000 --> 00:04.000\nHello\n";
  const fs::path srt = media.path() / "Clip subtitles.srt";
  ASSERT_TRUE(testing::run_ffmpeg("-i '" + (media.path() / "source.vtt").string() + "' '" + srt.string() + "'"));
  TempFolder bin;
  testing::write_script(bin.path() / "zenity", "#!/bin/sh\nprintf '%s\\n' '" + srt.string() + "'\n");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.path().string() + ":" + old_path).c_str(), 1);

  MediaServer server(media.path());
  // The five seconds play on until both files are added, however slowly a
  // busy machine gets there.
  mpv_->set_property("loop-file", "inf");
  app_->play_item(item(ItemKind::Movie, "clip", server.url("/clip.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing; }));
  app_->load_subtitle_file();
  harness_.jobs->run(JobKind::FileChooser);
  auto has_file_track = [&] {
    return std::any_of(app_->tracks.begin(), app_->tracks.end(),
                       [](const Track& track) { return track.kind == "sub" && track.external && track.selected; });
  };
  // Every notice shown, once, however briefly: one goes after 3.5 s, which a
  // busy machine's frames may outlast before the track list is read again.
  std::vector<std::pair<double, std::string>> shown;
  auto note_notices = [&] {
    for (const Toast& toast : app_->toasts) {
      std::pair<double, std::string> notice{toast.created, toast.text};
      if (toast.text != kNoSoundMessage && std::find(shown.begin(), shown.end(), notice) == shown.end())
        shown.push_back(std::move(notice));
    }
  };
  ASSERT_TRUE(run_frames([&] {
    note_notices();
    return has_file_track() && !shown.empty();
  }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.back().second, "Subtitle file loaded");
  EXPECT_FALSE(app_->subtitle_chooser_open);

  // The same file again, after switching subtitles off: its track is
  // selected again, not listed twice.
  app_->set_subtitle_track(std::nullopt);
  app_->load_subtitle_file();
  harness_.jobs->run(JobKind::FileChooser);
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(run_frames([&] {
    note_notices();
    return shown.size() > 1 && has_file_track();
  }));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back().second, "Subtitle file loaded");
  EXPECT_EQ(subtitle_tracks(app_->tracks).size(), 1u);

  // While the controls show, the player puts the subtitles above them.
  app_->apply(player_intent::LiftSubtitles{110, 740});
  EXPECT_EQ(mpv_->get_f64("sub-pos"), 85.0);
  app_->apply(player_intent::LiftSubtitles{0, 740});
  EXPECT_EQ(mpv_->get_f64("sub-pos"), 100.0);
}

// Twenty seconds of a silent test pattern as one MPEG-TS file.
std::string live_media(const fs::path& folder) {
  const fs::path file = folder / "live.ts";
  if (!testing::run_ffmpeg("-f lavfi -i testsrc=size=320x180:rate=25:duration=20 -c:v libx264 -preset ultrafast "
                           "-pix_fmt yuv420p -g 25 -f mpegts '" +
                           file.string() + "'"))
    return {};
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PlaybackWindow, ALiveStreamThatStopsSendingIsReconnected) {
  TempFolder media;
  testing::FakeAnswer silent;
  silent.body = live_media(media.path());
  ASSERT_FALSE(silent.body.empty());
  silent.live = true;
  silent.stall_after = silent.body.size() * 3 / 20;  // three seconds, then nothing; the connection stays
  testing::FakeProvider provider;
  provider.set_path("/live/u/p/1.ts", silent);
  app_->store.settings.live_ts_only = true;
  app_->play_item(item(ItemKind::Live, "silent", provider.url("/live/u/p/1.ts")), "");

  double position = -1.0;
  auto clock_moved = std::chrono::steady_clock::now();
  auto watch = [&] {
    if (app_->readings.position != position) {
      position = app_->readings.position;
      clock_moved = std::chrono::steady_clock::now();
    }
  };
  ASSERT_TRUE(run_frames([&] {
    watch();
    return state() == PlaybackState::Playing && mpv_->frame_count() > 0;
  }));
  ASSERT_TRUE(run_frames([&] {
    if (app_->now_playing->reconnecting) return true;
    watch();
    return false;
  }));
  // The picture stood under "Buffering… 0%" for 8 s, not libmpv's 20.
  const double stood = std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_moved).count();
  EXPECT_GE(stood, 7.9);
  EXPECT_LE(stood, 10.0);
  ASSERT_TRUE(run_frames([&] { return provider.request_count() > 1 && state() == PlaybackState::Playing; }));
}

TEST_F(PlaybackWindow, AProviderGoneForAMomentIsReconnectedWithoutADialog) {
  TempFolder media;
  testing::FakeAnswer stream;
  stream.body = live_media(media.path());
  ASSERT_FALSE(stream.body.empty());
  // Sent as a live stream is: no length, a little faster than it plays.
  stream.live = true;
  stream.chunk = stream.body.size() / 20 / 8;
  stream.pause = std::chrono::milliseconds(100);
  auto provider = std::make_unique<testing::FakeProvider>();
  const int port = provider->port();
  provider->set_path("/live/u/p/1.ts", stream);
  app_->store.settings.live_ts_only = true;
  app_->play_item(item(ItemKind::Live, "flaky", provider->url("/live/u/p/1.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing && app_->readings.position > 2.0; }));

  provider.reset();  // down for three seconds
  const auto down = std::chrono::steady_clock::now();
  bool reconnecting = false;
  ASSERT_TRUE(run_frames([&] {
    reconnecting = reconnecting || app_->now_playing->reconnecting;
    return std::chrono::steady_clock::now() - down > std::chrono::seconds(3);
  }));
  provider = std::make_unique<testing::FakeProvider>(port);
  provider->set_path("/live/u/p/1.ts", stream);
  ASSERT_TRUE(run_frames([&] {
    EXPECT_NE(state(), PlaybackState::Failed);
    reconnecting = reconnecting || app_->now_playing->reconnecting;
    return provider->request_count() > 0 && state() == PlaybackState::Playing && mpv_->frame_count() > 0 &&
           !app_->readings.awaiting_picture;
  }));
  EXPECT_TRUE(reconnecting);
}

// A channel played from a search that found it alone: → plays the next
// channel of its category, which the provider is asked for.
TEST_F(PlaybackWindow, TheNextChannelAfterASearchIsAnotherChannel) {
  TempFolder media;
  testing::FakeAnswer stream;
  stream.body = live_media(media.path());
  ASSERT_FALSE(stream.body.empty());
  stream.live = true;
  testing::FakeProvider provider;
  std::vector<Item> channels;
  for (int number : {1049, 1050, 1051}) {
    const std::string path = "/live/u/p/" + std::to_string(number) + ".ts";
    provider.set_path(path, stream);
    channels.push_back(make_item({.key = "live:" + std::to_string(number),
                                  .kind = ItemKind::Live,
                                  .name = "Filler " + std::to_string(number),
                                  .group = "Filler",
                                  .url = provider.url(path)}));
  }
  app_->catalog = std::make_shared<const Catalog>(
      Catalog{build_section(std::move(channels), {}), build_section({}, {}), build_section({}, {}), 0});
  app_->store.settings.live_ts_only = true;
  app_->search = "filler 1050";
  const ItemList found = app_->section_items(*app_->catalog, ItemKind::Live, CategoryScope::Chosen);
  ASSERT_EQ(found->size(), 1u);
  app_->play_channel(found->front());
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Playing; }));

  app_->step_channel(+1);
  ASSERT_TRUE(run_frames([&] {
    const std::vector<testing::SeenRequest> seen = provider.requests();
    return state() == PlaybackState::Playing &&
           std::any_of(seen.begin(), seen.end(), [](const auto& r) { return r.path == "/live/u/p/1051.ts"; });
  }));
  EXPECT_EQ(app_->now_playing->item.key(), "live:1051");
}

TEST_F(PlaybackWindow, ALiveStreamThatJumpsBackInTimeKeepsPlaying) {
  TempFolder media;
  // An encoder that restarts: six seconds stamped an hour in, then the
  // stream again from nothing, in one answer.
  const fs::path late = media.path() / "late.ts", early = media.path() / "early.ts";
  const std::string pattern = "-f lavfi -i testsrc=size=320x180:rate=25:duration=";
  const std::string codec = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 ";
  ASSERT_TRUE(testing::run_ffmpeg(pattern + "6" + codec + "-output_ts_offset 3600 -f mpegts '" + late.string() + "'"));
  ASSERT_TRUE(testing::run_ffmpeg(pattern + "30" + codec + "-f mpegts '" + early.string() + "'"));
  testing::FakeAnswer stream;
  {
    std::ifstream a(late, std::ios::binary), b(early, std::ios::binary);
    stream.body = std::string(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>()) +
                  std::string(std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
  }
  stream.live = true;
  stream.chunk = stream.body.size() / 36 / 8;  // a little faster than it plays
  stream.pause = std::chrono::milliseconds(100);
  testing::FakeProvider provider;
  provider.set_path("/live/u/p/1.ts", stream);
  app_->store.settings.live_ts_only = true;
  app_->play_item(item(ItemKind::Live, "restarts", provider.url("/live/u/p/1.ts")), "");
  // Past the restart, pictures keep coming (after a reconnection, should the
  // player not follow), and "Watching for" counts on without going back.
  double watched = 0.0;
  ASSERT_TRUE(run_frames([&] {
    EXPECT_NE(state(), PlaybackState::Failed);
    const double now_watched = watched_seconds(*app_->now_playing, app_->gui_time);
    EXPECT_GE(now_watched, watched);
    watched = now_watched;
    return state() == PlaybackState::Playing && watched > 10.0;
  }));
  const uint64_t frames = mpv_->frame_count();
  const double position = app_->readings.position;
  ASSERT_TRUE(run_frames([&] {
    EXPECT_NE(state(), PlaybackState::Failed);
    return mpv_->frame_count() > frames + 25 && app_->readings.position > position + 1.0;
  }));
}

TEST_F(PlaybackWindow, AFilmWhoseSoundOutputFailsEndsAsFinished) {
  TempFolder media;
  ASSERT_TRUE(testing::make_media("-t 1 -f mpegts '" + (media.path() / "film.ts").string() + "'"));
  MediaServer server(media.path());
  // A sound output that cannot open on any computer.
  mpv_->set_property("ao", "alsa");
  mpv_->set_property("audio-device", "alsa/kerno-no-such-device");
  app_->play_item(item(ItemKind::Movie, "film", server.url("/film.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() != PlaybackState::Opening && state() != PlaybackState::Playing; }));
  EXPECT_EQ(state(), PlaybackState::Finished);
  EXPECT_TRUE(app_->playing_without_sound);
  EXPECT_EQ(std::count_if(app_->toasts.begin(), app_->toasts.end(),
                          [](const Toast& toast) { return toast.text == kNoSoundMessage; }),
            1);
}

TEST_F(PlaybackWindow, AMissingChannelsDialogSaysWhy) {
  TempFolder media;
  MediaServer server(media.path());
  app_->store.settings.live_ts_only = true;
  app_->play_item(item(ItemKind::Live, "gone", server.url("/live/u/p/404.ts")), "");
  ASSERT_TRUE(run_frames([&] { return state() == PlaybackState::Failed; }));
  // The look at the address runs on a job.
  ASSERT_EQ(harness_.jobs->count(JobKind::AddressCheck), 1u);
  harness_.jobs->run(JobKind::AddressCheck);
  ASSERT_TRUE(run_frames([&] { return app_->now_playing->status.message.find("HTTP 404") != std::string::npos; }));
}

}  // namespace
}  // namespace kerno
