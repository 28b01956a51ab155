/*
 * Supplies the real outside world to the App. SystemClock reads the wall and monotonic clocks, and
 * ThreadJobRunner gives each job its own detached thread. system_environment wires each AppEnv
 * hook to its platform, player, pairing or updater function. run_guarded keeps exceptions out of
 * jobs: a throwing body falls through to on_failure, and anything on_failure throws is dropped.
 */
#include "app/environment.hpp"

#include <exception>
#include <thread>
#include <utility>

#include "cloud/pairing.hpp"
#include "cloud/vendor.hpp"
#include "platform/desktop_opener.hpp"
#include "platform/file_chooser.hpp"
#include "util/clock.hpp"

namespace kerno {

int64_t SystemClock::unix_seconds() const { return unix_now(); }

MonotonicTime SystemClock::monotonic() const { return std::chrono::steady_clock::now(); }

// On success the return skips on_failure. It runs only after body threw, in its own try so its
// throw is swallowed too.
void run_guarded(const std::function<void()>& body, const std::function<void()>& on_failure) noexcept {
  try {
    body();
    return;
  } catch (...) {
  }
  try {
    on_failure();
  } catch (...) {
  }
}

void ThreadJobRunner::start(JobKind, std::function<void()> body, std::function<void()> on_failure) {
  try {
    // Both functions are copied into the thread, which is detached, so start returns at once and
    // nothing ever joins it.
    std::thread([body, on_failure] { run_guarded(body, on_failure); }).detach();
  } catch (...) {
    // No thread: the job ends here, as its own failure.
    run_guarded(on_failure, [] {});
  }
}

AppEnv system_environment(std::function<void()> repaint, PlayerStart start_player) {
  AppEnv env;
  env.repaint = std::move(repaint);
  env.start_player = std::move(start_player);
  env.detect_players = [] { return kerno::detect_players(); };
  env.launch_external = [](PlayerChoice choice, std::string_view custom_program, const DetectedPlayers& players,
                           std::string_view url, std::string_view title) {
    return kerno::launch_external(choice, custom_program, players, url, title);
  };
  env.choose_file = [](const platform::FileChoice& choice) { return platform::ask_for_file(choice); };
  env.check_address = [](std::string_view url, std::string_view user_agent, const std::atomic<bool>* cancelled) {
    // The deadline is fixed here, so the hook's callers pass only the address, user agent and
    // cancel flag.
    return kerno::check_address(url, kAddressCheckDeadline, user_agent, cancelled);
  };
  // Each hook wraps its function in a lambda, so callers reach it only through AppEnv.
  env.make_secret = [] { return generate_device_secret(); };
  env.service_base = std::string(vendor_base_url());
  env.start_installer = [](const std::filesystem::path& path) { return run_installer(path); };
  env.choose_program = [] {
    platform::FileChoice choice;
    choice.title = "Choose a video player";
    choice.program = true;
    // The program chooser opens in /usr/bin and asks for a program rather than a file.
    choice.start_folder = std::filesystem::path("/usr/bin");
    return platform::ask_for_file(choice);
  };
  // The opener's result is dropped: the hook returns nothing.
  env.open_folder = [](const std::filesystem::path& folder) { (void)platform::open_folder(folder); };
  // Failing to open a help page is not worth a word.
  env.open_link = [](std::string_view address) { (void)platform::open_link(address); };
  env.give_back_memory = [] { platform::give_back_free_heap(); };
  return env;
}

}  // namespace kerno
