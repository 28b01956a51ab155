#pragma once
// What the App is given from outside: clock, job runner, repaint, the player's
// start, the desktop's facilities and the vendor's service address. The window
// program passes the real ones; tests pass their own.

#include <atomic>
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

enum class JobKind : uint8_t {
  PlaylistLoad, SeriesInfo, VodInfo, Guide, UpdateCheck, UpdateDownload, DeviceSync, FileChooser, ProgramChooser,
  PlayerStart, AddressCheck, HandOverCheck, MemoryGiveBack
};

// A job that cannot be started, or that throws, runs `on_failure` instead of
// finishing, so nothing waits for a result that never comes.
class JobRunner {
 public:
  virtual ~JobRunner() = default;
  virtual void start(JobKind kind, std::function<void()> body, std::function<void()> on_failure) = 0;
};

// `on_failure`'s own exceptions are swallowed: there is nobody left to tell.
void run_guarded(const std::function<void()>& body, const std::function<void()>& on_failure) noexcept;

// One detached thread per job; jobs outlive nothing they do not own.
class ThreadJobRunner final : public JobRunner {
 public:
  void start(JobKind kind, std::function<void()> body, std::function<void()> on_failure) override;
};

// Two steps: loading the player and starting its core is slow and needs no
// window, so it runs on a job; the attach ties it to the window and must run
// on the interface thread.
using PlayerAttach = std::function<std::shared_ptr<BuiltinPlayer>()>;
using PlayerStart = std::function<Result<PlayerAttach>(const MpvInit& init)>;

struct AppEnv {
  std::shared_ptr<const AppClock> clock = std::make_shared<SystemClock>();
  std::shared_ptr<JobRunner> jobs = std::make_shared<ThreadJobRunner>();
  // Asks the interface thread for a frame at once; callable from any thread.
  std::function<void()> repaint = [] {};
  // None: no built-in player, without a reason to show. Started once the
  // window has shown its first frame.
  PlayerStart start_player;
  std::function<DetectedPlayers()> detect_players = [] { return DetectedPlayers{}; };
  std::function<Result<std::string>(PlayerChoice, std::string_view custom_program, const DetectedPlayers&,
                                    std::string_view url, std::string_view title)>
      launch_external = [](PlayerChoice, std::string_view, const DetectedPlayers&, std::string_view,
                           std::string_view) -> Result<std::string> { return fail("No external player here."); };
  // Blocks: runs on a job. The stand-in learns nothing. Asks with `user_agent`, the one the player it looks for sends.
  // Ends within kAddressCheckDeadline, or at once when `cancelled` is set.
  std::function<AddressCheck(std::string_view url, std::string_view user_agent, const std::atomic<bool>* cancelled)>
      check_address = [](std::string_view, std::string_view, const std::atomic<bool>*) { return AddressCheck{}; };
  // Runs on a job thread and waits for the user.
  std::function<platform::ChooserAnswer(const platform::FileChoice&)> choose_file =
      [](const platform::FileChoice&) { return platform::ChooserAnswer{}; };
  SecretGenerator make_secret;
  // "https://host", no trailing slash.
  std::string service_base;
  InstallerPolicy installer_policy;
  std::function<Status(const std::filesystem::path&)> start_installer;
  std::function<Status()> clear_cache = [] { return kerno::clear_cache(); };
  // Blocks, so it runs as a job.
  std::function<platform::ChooserAnswer()> choose_program;
  // Doesn't wait.
  std::function<void(const std::filesystem::path&)> open_folder;
  // Also a "mailto:" address; doesn't wait.
  std::function<void(std::string_view address)> open_link;
  // Gives the memory freed by stopped streams back to the system. Blocks for milliseconds, so it runs as a job.
  std::function<void()> give_back_memory = [] {};
  // None: the App reads the library and the start cache itself.
  std::shared_ptr<StartupRead> startup;
};

AppEnv system_environment(std::function<void()> repaint, PlayerStart start_player);

}  // namespace kerno
