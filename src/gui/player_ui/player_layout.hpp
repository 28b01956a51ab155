#pragma once
// Shared by the files that draw the player screen's parts and by the rule
// that keeps notices clear of them.

namespace kerno {

inline constexpr float kTopArea = 110.0f;
inline constexpr float kBottomArea = 150.0f;

// Clear of the seek bar and of its time label.
inline constexpr double kSubtitleLift = 110.0;

// The Subtitles, Audio and Playback panels: content width, and their
// bottom-right corner's offset from the window's.
inline constexpr float kSidePanelWidth = 330.0f;
inline constexpr float kSidePanelPadding = 16.0f;
inline constexpr float kSidePanelRight = 24.0f;
inline constexpr float kSidePanelBottom = 118.0f;
// From the window's right edge.
inline constexpr float kChannelListLeft = 380.0f;

// The mini player: its video is 16:9 of its width; the margin is from the
// window's bottom-right corner.
inline constexpr float kMiniPlayerWidth = 340.0f;
inline constexpr float kMiniPlayerMargin = 20.0f;
inline constexpr float kMiniTitleRowHeight = 42.0f;
inline constexpr float mini_video_height(float width) { return width * 9.0f / 16.0f; }
inline constexpr float mini_player_height(float width) { return mini_video_height(width) + kMiniTitleRowHeight; }

}  // namespace kerno
