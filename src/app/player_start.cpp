// Starting the built-in player after the window shows.

#include <utility>

#include "app/app.hpp"
#include "app/message_job.hpp"
#include "util/test_report.hpp"

namespace kerno {

void App::start_builtin_player() {
  if (!player_starting || player_init_) return;
  const MpvInit init{store.settings.volume, store.settings.sub_scale};
  player_init_ = init;
  start_job(
      env_, tx_, JobKind::PlayerStart,
      [start = env_.start_player, init]() -> AppMsg {
        Result<PlayerAttach> started = start(init);
        test_report::mark("mpv-core");
        return msg::PlayerStarted{std::move(started)};
      },
      msg::PlayerStarted{fail(kPlayerStartFailed)});
}

void App::on(msg::PlayerStarted& message) {
  if (!player_starting) return;
  player_starting = false;
  if (message.result.ok() && message.result.value()) {
    player = message.result.value()();
  }
  if (!player) player_error = message.result.ok() ? std::string(kPlayerStartFailed) : message.result.error();
  test_report::mark("player");

  if (!now_playing) return;
  if (player) {
    // The volume or subtitle size may have changed since the start began.
    if (player_init_ && store.settings.volume != player_init_->volume) player->set_volume(store.settings.volume);
    if (player_init_ && store.settings.sub_scale != player_init_->sub_scale)
      set_subtitle_scale(store.settings.sub_scale, SaveTiming::Later);
    load_session_stream();
    return;
  }
  // No built-in player after all: the stream goes where it would have gone
  // had that been known when it was asked for.
  const NowPlaying waiting = *now_playing;
  stop_playback();
  open_external(waiting.item, waiting.subtitle, waiting.origin);
}

}  // namespace kerno
