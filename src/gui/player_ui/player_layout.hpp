#pragma once
// The fixed places of the player screen's parts, shared by the files that
// draw them and by the rule that keeps notices clear of them.

namespace kerno {

// The control areas at the top and the bottom of the player screen.
inline constexpr float kTopArea = 110.0f;
inline constexpr float kBottomArea = 150.0f;

// How far the subtitles rise while the controls show: clear of the seek bar
// and of its time label.
inline constexpr double kSubtitleLift = 110.0;

// Notices over the player screen: their bottom edge from the window's, above
// the bar and above a line of subtitles raised over it.
inline constexpr float kPlayerNoticesBottom = kBottomArea + 40.0f;

// The Subtitles, Audio and Playback panels: their content width, and where
// their bottom-right corner sits from the window's.
inline constexpr float kSidePanelWidth = 330.0f;
inline constexpr float kSidePanelPadding = 16.0f;
inline constexpr float kSidePanelRight = 24.0f;
inline constexpr float kSidePanelBottom = 118.0f;
// The channel list's left edge, from the window's right edge.
inline constexpr float kChannelListLeft = 380.0f;

// The mini player: at most this wide (its video 16:9 of it), this far from
// the window's bottom-right corner, with the row under the video this high.
inline constexpr float kMiniPlayerWidth = 340.0f;
inline constexpr float kMiniPlayerMargin = 20.0f;
inline constexpr float kMiniTitleRowHeight = 42.0f;
inline constexpr float mini_video_height(float width) { return width * 9.0f / 16.0f; }
inline constexpr float mini_player_height(float width) { return mini_video_height(width) + kMiniTitleRowHeight; }

}  // namespace kerno
