/*
 * Carries out the settings page's actions. Each setter writes to store.settings and saves the
 * library only when the value changes. The custom player chooser runs as a job whose answer
 * returns as msg::ProgramChosen, and choosing_program holds off a second chooser until then.
 * Clearing the watch history waits on a confirmation dialog and rolls back if saving fails.
 */
#include <utility>

#include "app/app.hpp"
#include "app/library_views.hpp"
#include "app/message_job.hpp"
#include "platform/process.hpp"
#include "store/files.hpp"
#include "store/library.hpp"

namespace kerno {

namespace {

constexpr std::string_view kNotAProgram =
    "That file can't be started as a program. Choose the video player's program file.";

}  // namespace

void App::set_player_choice(PlayerChoice choice) {
  if (store.settings.player == choice) return;
  store.settings.player = choice;
  save_library();
}

void App::set_custom_player(std::string program) {
  if (store.settings.custom_player == program) return;
  store.settings.custom_player = std::move(program);
  save_library();
}

void App::set_auto_refresh(bool on) {
  if (store.settings.auto_refresh == on) return;
  store.settings.auto_refresh = on;
  save_library();
}

void App::set_live_as_hls(bool on) {
  // Stored inverted: turning HLS on sets live_ts_only to false.
  if (store.settings.live_ts_only == !on) return;
  store.settings.live_ts_only = !on;
  save_library();
}

// Without a detector the list of players is empty.
void App::find_players() { players = env_.detect_players ? env_.detect_players() : DetectedPlayers{}; }

void App::look_for_players_again() {
  find_players();
  // The user looks because a player was just installed: the notice says
  // whether one was found, not merely that the list was read again.
  const PlayerCheck check = player_check_notice(players);
  push_toast(check.text, check.kind);
}

void App::choose_custom_player() {
  if (choosing_program || !env_.choose_program) return;
  choosing_program = true;
  // The fallback message is a Cancelled answer, so choosing_program is reset even when the job
  // gives no answer of its own.
  start_job(
      env_, tx_, JobKind::ProgramChooser,
      [choose = env_.choose_program]() -> AppMsg { return msg::ProgramChosen{choose()}; },
      msg::ProgramChosen{platform::ChooserAnswer{platform::ChooserOutcome::Cancelled, {}}});
}

void App::on(msg::ProgramChosen& message) {
  choosing_program = false;
  const platform::ChooserAnswer& answer = message.answer;
  // Unavailable asks the user to type the path, Cancelled ends silently, and a chosen file that
  // can't be run is refused.
  if (answer.outcome == platform::ChooserOutcome::Unavailable) {
    push_toast(std::string(platform::kNoFileChooser) + " Type the video player's path instead.", ToastKind::Info);
    return;
  }
  if (answer.outcome != platform::ChooserOutcome::Chosen) return;
  if (!platform::is_executable_file(answer.path)) {
    push_toast(std::string(kNotAProgram), ToastKind::Error);
    return;
  }
  set_custom_player(answer.path.string());
}

void App::open_data_folder() {
  if (env_.open_folder) env_.open_folder(data_dir());
}

void App::ask_clear_watch_history() { confirm_clear_history = true; }

void App::clear_history_dialog_result(ConfirmChoice choice, bool asked_to_close) {
  // Confirm clears the history. Cancel, or a request to close, dismisses the dialog, and any other
  // choice keeps it open.
  if (!confirm_clear_history) return;
  if (choice == ConfirmChoice::Confirm) {
    confirm_clear_history = false;
    clear_watch_history();
  } else if (choice == ConfirmChoice::Cancel || asked_to_close) {
    confirm_clear_history = false;
  }
}

void App::clear_watch_history() {
  // The history is kept aside so a failed save can restore it.
  std::vector<Saved> kept = std::move(store.recent);
  store.recent.clear();
  Status saved = save_store(store);
  if (!saved.ok()) {
    // The history on disk is still there: keep showing it, so what the user
    // sees is what the next start shows.
    store.recent = std::move(kept);
    push_toast("Couldn't clear the watch history: " + saved.error(), ToastKind::Error);
    return;
  }
  push_toast("Watch history cleared", ToastKind::Info);
}

void App::clear_saved_playlist_data() {
  // Without a clear_cache hook, a default Status is used.
  Status cleared = env_.clear_cache ? env_.clear_cache() : Status();
  if (!cleared.ok()) {
    push_toast("Couldn't clear the saved playlist data: " + cleared.error(), ToastKind::Error);
    return;
  }
  push_toast("Saved playlist data cleared", ToastKind::Info);
}

}  // namespace kerno
