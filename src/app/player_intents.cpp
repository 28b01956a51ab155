// What the player screen, its panels and the mini player asked for, applied
// after the frame that drew them.

#include <string>
#include <type_traits>

#include "app/app.hpp"

namespace kerno {

void App::apply(const PlayerIntent& intent) {
  using namespace player_intent;
  std::visit(
      [this](const auto& asked) {
        using Asked = std::decay_t<decltype(asked)>;
        if constexpr (std::is_same_v<Asked, TogglePause>) {
          toggle_pause();
        } else if constexpr (std::is_same_v<Asked, ToggleMute>) {
          toggle_mute();
        } else if constexpr (std::is_same_v<Asked, SetVolume>) {
          set_player_volume(asked.volume, asked.save);
        } else if constexpr (std::is_same_v<Asked, StepVolume>) {
          step_volume(asked.steps);
        } else if constexpr (std::is_same_v<Asked, SaveLibrary>) {
          save_library();
        } else if constexpr (std::is_same_v<Asked, SeekBy>) {
          seek_by(asked.seconds);
        } else if constexpr (std::is_same_v<Asked, SeekDragMoved>) {
          seek_drag = asked.fraction;
          last_activity = gui_time;
        } else if constexpr (std::is_same_v<Asked, SeekDragEnded>) {
          if (asked.target && player) {
            player->seek_absolute(*asked.target);
            readings.position = *asked.target;
          }
          seek_drag.reset();
        } else if constexpr (std::is_same_v<Asked, ToggleFullscreen>) {
          toggle_fullscreen();
        } else if constexpr (std::is_same_v<Asked, LeavePlayerView>) {
          leave_player_view();
        } else if constexpr (std::is_same_v<Asked, StopPlayback>) {
          stop_playback();
        } else if constexpr (std::is_same_v<Asked, OpenFullPlayer>) {
          if (!now_playing) return;
          screen = Screen::player();
          last_activity = gui_time;
        } else if constexpr (std::is_same_v<Asked, ReopenInBuiltinPlayer>) {
          reopen_in_builtin_player();
        } else if constexpr (std::is_same_v<Asked, OpenExternal>) {
          if (now_playing) open_external(now_playing->item, now_playing->subtitle);
        } else if constexpr (std::is_same_v<Asked, StepChannel>) {
          step_channel(asked.delta);
        } else if constexpr (std::is_same_v<Asked, PlayChannel>) {
          play_channel(asked.index);
          overlay = OverlayPanel::Channels;
        } else if constexpr (std::is_same_v<Asked, ShowPanel>) {
          show_panel(asked.panel);
        } else if constexpr (std::is_same_v<Asked, KeepControlsShown>) {
          last_activity = gui_time;
        } else if constexpr (std::is_same_v<Asked, SetChannelSearch>) {
          channel_search = asked.text;
        } else if constexpr (std::is_same_v<Asked, SetAudioTrack>) {
          set_audio_track(asked.track);
        } else if constexpr (std::is_same_v<Asked, SetSubtitleTrack>) {
          set_subtitle_track(asked.track);
        } else if constexpr (std::is_same_v<Asked, LoadSubtitleFile>) {
          load_subtitle_file();
        } else if constexpr (std::is_same_v<Asked, SetSubtitleScale>) {
          set_subtitle_scale(asked.scale, asked.save);
        } else if constexpr (std::is_same_v<Asked, AdjustDelay>) {
          adjust_player_property(asked.property, asked.step);
        } else if constexpr (std::is_same_v<Asked, ResetDelay>) {
          if (player) player->set_property(asked.property, "0.000");
        } else if constexpr (std::is_same_v<Asked, SetSpeed>) {
          set_speed(asked.speed);
        } else if constexpr (std::is_same_v<Asked, SetAspect>) {
          set_aspect(asked.mode);
        } else if constexpr (std::is_same_v<Asked, SetVideoTrack>) {
          if (player) player->set_property("vid", std::to_string(asked.id));
        } else if constexpr (std::is_same_v<Asked, SetSleepTimer>) {
          set_sleep_timer(asked.minutes);
        } else if constexpr (std::is_same_v<Asked, TakeScreenshot>) {
          take_screenshot();
        } else if constexpr (std::is_same_v<Asked, ShowStreamInfo>) {
          show_stats = asked.shown;
        } else if constexpr (std::is_same_v<Asked, KeepWindowOnTop>) {
          always_on_top = asked.on;
        } else if constexpr (std::is_same_v<Asked, LiftSubtitles>) {
          lift_subtitles(asked.pixels, asked.screen_height);
          keep_subtitles_left_of(asked.right_room, asked.screen_width);
        } else {
          static_assert(!sizeof(Asked), "every player intent is applied");
        }
      },
      intent);
}

}  // namespace kerno
