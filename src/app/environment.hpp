#pragma once
// What the application object is given from outside: the clock, a way to
// run background jobs, a repaint request, the built-in player's start, what
// it asks of the desktop (players, choosers, the opener, the installer) and
// the address of the vendor's services. The window program passes the real
// ones; tests pass their own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_types.hpp"
#include "app/startup_read.hpp"
#include "net/http.hpp"
#include "platform/file_chooser.hpp"
#include "players/builtin_player.hpp"
#include "players/external_players.hpp"
#include "players/player_events.hpp"
#include "store/bookkeeping.hpp"
#include "store/library.hpp"
#include "updater/update.hpp"
#include "util/result.hpp"

namespace kerno {

class AppClock {
 public:
  virtual ~AppClock() = default;
  virtual int64_t unix_seconds() const = 0;
  virtual MonotonicTime monotonic() const = 0;
};

class SystemClock final : public AppClock {
 public:
  int64_t unix_seconds() const override;
  MonotonicTime monotonic() const override;
};

// What a job is, for runners that treat kinds apart (tests).
enum class JobKind : uint8_t {
  PlaylistLoad, SeriesInfo, VodInfo, Guide, UpdateCheck, UpdateDownload, DeviceSync, FileChooser, ProgramChooser,
  PlayerStart, AddressCheck
};

// Starts background jobs. A job that cannot be started, or that throws,
// runs `on_failure` instead of finishing: the job's own way of reporting an
// error, so nothing waits for a result that never comes.
class JobRunner {
 public:
  virtual ~JobRunner() = default;
  virtual void start(JobKind kind, std::function<void()> body, std::function<void()> on_failure) = 0;
};

// Runs `body`, turning any exception into `on_failure` (whose own
// exceptions are swallowed: there is nobody left to tell).
void run_guarded(const std::function<void()>& body, const std::function<void()>& on_failure) noexcept;

// One detached thread per job; jobs outlive nothing they do not own.
class ThreadJobRunner final : public JobRunner {
 public:
  void start(JobKind kind, std::function<void()> body, std::function<void()> on_failure) override;
};

// The built-in player starts in two steps. The first loads the player and
// starts its core (slow, and no window needed): it runs on a job thread and
// gives the second, which ties the player to the window and must run on the
// interface thread.
using PlayerAttach = std::function<std::shared_ptr<BuiltinPlayer>()>;
using PlayerStart = std::function<Result<PlayerAttach>(const MpvInit& init)>;

struct AppEnv {
  std::shared_ptr<const AppClock> clock = std::make_shared<SystemClock>();
  std::shared_ptr<JobRunner> jobs = std::make_shared<ThreadJobRunner>();
  // Asks the interface thread for a frame at once; callable from any thread.
  std::function<void()> repaint = [] {};
  // None: no built-in player, without a reason to show. The App starts it
  // when asked (start_builtin_player), once the window has shown its first
  // frame.
  PlayerStart start_player;
  std::function<DetectedPlayers()> detect_players = [] { return DetectedPlayers{}; };
  // Starts another program to play a stream (VLC, mpv, the user's, the opener).
  std::function<Result<std::string>(PlayerChoice, std::string_view custom_program, const DetectedPlayers&,
                                    std::string_view url, std::string_view title)>
      launch_external = [](PlayerChoice, std::string_view, const DetectedPlayers&, std::string_view,
                           std::string_view) -> Result<std::string> { return fail("No external player here."); };
  // A quick look at a failed stream's address (blocks: runs on a job).
  // The stand-in learns nothing.
  std::function<AddressCheck(std::string_view url)> check_address = [](std::string_view) { return AddressCheck{}; };
  // A native file chooser; runs on a job thread and waits for the user.
  std::function<platform::ChooserAnswer(const platform::FileChoice&)> choose_file =
      [](const platform::FileChoice&) { return platform::ChooserAnswer{}; };
  SecretGenerator make_secret;
  // The vendor's services ("https://host", no trailing slash).
  std::string service_base;
  InstallerPolicy installer_policy;
  std::function<Status(const std::filesystem::path&)> start_installer;
  // Deletes the cached catalogues.
  std::function<Status()> clear_cache = [] { return kerno::clear_cache(); };
  // Asks the user for a video player program; blocks, so it runs as a job.
  std::function<platform::ChooserAnswer()> choose_program;
  // Shows a folder in the file manager, without waiting.
  std::function<void(const std::filesystem::path&)> open_folder;
  // Opens a web page in the browser, or a "mailto:" address in the mail
  // program, without waiting.
  std::function<void(std::string_view address)> open_link;
  // The library and the start playlist's cache, when main began reading them
  // early; none: the App reads them itself.
  std::shared_ptr<StartupRead> startup;
};

// The environment of the real program.
AppEnv system_environment(std::function<void()> repaint, PlayerStart start_player);

}  // namespace kerno
