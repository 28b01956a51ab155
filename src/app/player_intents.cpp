/*
 * Turns each PlayerIntent gathered while the player was drawn into an App action. apply visits the
 * variant and calls the on() overload for its alternative; most overloads forward straight to the
 * player action methods, and a few set App state themselves. A seek drag spans two intents:
 * SeekDragMoved records the pointer's fraction and keeps the controls up, and SeekDragEnded seeks
 * and clears that drag.
 */
#include <string>

#include "app/app.hpp"

namespace kerno {

using namespace player_intent;

void App::apply(const PlayerIntent& intent) {
  // Each alternative of the variant needs an on() overload taking it, or this visit won't compile.
  std::visit([this](const auto& asked) { on(asked); }, intent);
}

void App::on(const TogglePause&) { toggle_pause(); }

void App::on(const ToggleMute&) { toggle_mute(); }

void App::on(const SetVolume& asked) { set_player_volume(asked.volume, asked.save); }

void App::on(const StepVolume& asked) { step_volume(asked.steps); }

void App::on(const SaveLibrary&) { save_library(); }

void App::on(const SeekBy& asked) { seek_by(asked.seconds); }

void App::on(const SeekDragMoved& asked) {
  seek_drag = asked.fraction;
  last_activity = gui_time;
}

void App::on(const SeekDragEnded& asked) {
  // The shown position is set at once, so the bar doesn't jump back before the next reading; the
  // drag is cleared even without a target.
  if (asked.target && player) {
    player->seek_absolute(*asked.target);
    readings.position = *asked.target;
  }
  seek_drag.reset();
}

void App::on(const ToggleFullscreen&) { toggle_fullscreen(); }

void App::on(const LeavePlayerView&) { leave_player_view(); }

void App::on(const StopPlayback&) { stop_playback(); }

void App::on(const OpenFullPlayer&) {
  if (!now_playing) return;
  // Back goes to the page the player was opened again from.
  if (screen.kind != Screen::Kind::Player) now_playing->return_screen = screen;
  screen = Screen::player();
  last_activity = gui_time;
}

void App::on(const ReopenInBuiltinPlayer&) { reopen_in_builtin_player(); }

void App::on(const CancelHandOver&) { cancel_hand_over(); }

// The built-in player lets the stream go first, so an account that allows one connection answers the look and then
// the other player. A session that failed holds no stream and keeps its dialog, which tells how the hand-over goes.
void App::on(const OpenExternal&) {
  if (!now_playing) return;
  // Copied because stop_playback runs before open_external needs these values.
  const Item item = now_playing->item;
  const std::string subtitle = now_playing->subtitle;
  const StreamOrigin origin = now_playing->origin;
  if (now_playing->status.state != PlaybackState::Failed) stop_playback();
  open_external(item, subtitle, origin);
}

void App::on(const StepChannel& asked) { step_channel(asked.delta); }

void App::on(const PlayChannel& asked) {
  play_channel(asked.index);
  // Set after play_channel so the channel list stays open after a choice.
  overlay = OverlayPanel::Channels;
}

void App::on(const ShowPanel& asked) { show_panel(asked.panel); }

void App::on(const KeepControlsShown&) { last_activity = gui_time; }

void App::on(const SetChannelSearch& asked) { set_channel_search(asked.text); }

void App::on(const SetAudioTrack& asked) { set_audio_track(asked.track); }

void App::on(const SetSubtitleTrack& asked) { set_subtitle_track(asked.track); }

void App::on(const LoadSubtitleFile&) { load_subtitle_file(); }

void App::on(const SetSubtitleScale& asked) { set_subtitle_scale(asked.scale, asked.save); }

void App::on(const AdjustDelay& asked) { adjust_player_property(asked.property, asked.step); }

void App::on(const ResetDelay& asked) {
  // Same three-decimal form that adjust_player_property sends.
  if (player) player->set_property(asked.property, "0.000");
}

void App::on(const SetSpeed& asked) { set_speed(asked.speed); }

void App::on(const SetAspect& asked) { set_aspect(asked.mode); }

void App::on(const SetVideoTrack& asked) {
  if (player) player->set_property("vid", std::to_string(asked.id));
}

void App::on(const SetSleepTimer& asked) { set_sleep_timer(asked.minutes); }

void App::on(const TakeScreenshot&) { take_screenshot(); }

void App::on(const ShowStreamInfo& asked) { show_stats = asked.shown; }

void App::on(const KeepWindowOnTop& asked) { always_on_top = asked.on; }

void App::on(const LiftSubtitles& asked) {
  // Each call skips its property write when its value hasn't changed.
  lift_subtitles(asked.pixels, asked.screen_height);
  keep_subtitles_left_of(asked.right_room, asked.screen_width);
}

}  // namespace kerno
