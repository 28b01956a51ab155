#pragma once
// What the player screen, its panels and the mini player asked for while drawn;
// App::apply carries it out once everything is drawn.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app_types.hpp"

namespace kerno {

// A setting changed by a drag is saved when the drag ends, not at each step.
enum class SaveTiming : uint8_t { Now, Later };

namespace player_intent {

struct TogglePause {};
struct ToggleMute {};
struct SetVolume {
  double volume = 0.0;
  SaveTiming save = SaveTiming::Now;
};
// Volume steps as the keys take them (fractions from smooth wheels).
struct StepVolume {
  double steps = 0.0;
};
struct SaveLibrary {};
struct SeekBy {
  double seconds = 0.0;
};
// None while the pointer is away.
struct SeekDragMoved {
  std::optional<float> fraction;
};
// The drag or click on the seek bar ended, at `target` seconds if known.
struct SeekDragEnded {
  std::optional<double> target;
};
struct ToggleFullscreen {};
struct LeavePlayerView {};
struct StopPlayback {};
struct OpenFullPlayer {};
struct ReopenInBuiltinPlayer {};
struct OpenExternal {};
struct CancelHandOver {};
struct StepChannel {
  int64_t delta = 0;
};
// The list stays open.
struct PlayChannel {
  size_t index = 0;
};
struct ShowPanel {
  std::optional<OverlayPanel> panel;
};
// Its controls stay up a while longer.
struct KeepControlsShown {};
struct SetChannelSearch {
  std::string text;
};
struct SetAudioTrack {
  Track track;
};
struct SetSubtitleTrack {
  std::optional<Track> track;  // none: subtitles off
};
struct LoadSubtitleFile {};
struct SetSubtitleScale {
  double scale = 1.0;
  SaveTiming save = SaveTiming::Now;
};
struct AdjustDelay {
  std::string property;  // "audio-delay" or "sub-delay"
  double step = 0.0;
};
struct ResetDelay {
  std::string property;
};
struct SetSpeed {
  double speed = 1.0;
};
struct SetAspect {
  AspectMode mode = AspectMode::Original;
};
struct SetVideoTrack {
  int64_t id = 0;
};
struct SetSleepTimer {
  std::optional<uint32_t> minutes;  // none: off
};
struct TakeScreenshot {};
struct ShowStreamInfo {
  bool shown = false;
};
struct KeepWindowOnTop {
  bool on = false;
};
// `pixels` above their usual place, clear of the controls while they show (0:
// back); and left of the `right_room` px an open side panel covers.
struct LiftSubtitles {
  double pixels = 0.0;
  double screen_height = 0.0;
  double right_room = 0.0;
  double screen_width = 0.0;
};

}  // namespace player_intent

using PlayerIntent =
    std::variant<player_intent::TogglePause, player_intent::ToggleMute, player_intent::SetVolume,
                 player_intent::SaveLibrary, player_intent::SeekBy, player_intent::SeekDragMoved,
                 player_intent::SeekDragEnded, player_intent::ToggleFullscreen, player_intent::LeavePlayerView,
                 player_intent::StopPlayback, player_intent::OpenFullPlayer, player_intent::ReopenInBuiltinPlayer,
                 player_intent::OpenExternal, player_intent::CancelHandOver, player_intent::StepChannel, player_intent::PlayChannel,
                 player_intent::ShowPanel, player_intent::KeepControlsShown, player_intent::SetChannelSearch,
                 player_intent::SetAudioTrack, player_intent::SetSubtitleTrack, player_intent::LoadSubtitleFile,
                 player_intent::SetSubtitleScale, player_intent::AdjustDelay, player_intent::ResetDelay,
                 player_intent::SetSpeed, player_intent::SetAspect, player_intent::SetVideoTrack,
                 player_intent::SetSleepTimer, player_intent::TakeScreenshot, player_intent::ShowStreamInfo,
                 player_intent::KeepWindowOnTop, player_intent::StepVolume, player_intent::LiftSubtitles>;

}  // namespace kerno
