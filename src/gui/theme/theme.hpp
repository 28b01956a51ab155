#pragma once
// The program's one look: the text sizes of the roles, wider spacing than
// the toolkit's, and the dark violet-on-navy scheme (faces: typeset/).

#include <imgui.h>

namespace kerno {

inline constexpr float kHeadingSize = 24.0f;
inline constexpr float kBodySize = 14.0f;
inline constexpr float kButtonSize = 14.0f;
inline constexpr float kSmallSize = 12.0f;
inline constexpr float kMonospaceSize = 13.0f;
inline constexpr float kInteractiveHeight = 30.0f;
inline constexpr ImVec2 kWindowPadding{8.0f, 8.0f};
// The window's fixed panels: no title, frame or saved place, never moved.
inline constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                                ImGuiWindowFlags_NoSavedSettings |
                                                ImGuiWindowFlags_NoBringToFrontOnFocus;
inline constexpr ImVec2 kItemSpacing{8.0f, 8.0f};

// Before the first frame, with the context current.
void setup_theme(ImFont* body_font);
void apply_text_styles(ImGuiStyle& style);
void apply_dark_scheme(ImGuiStyle& style);

}  // namespace kerno
