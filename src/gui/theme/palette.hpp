#pragma once
// The named colours of the interface (8-bit sRGB, opaque unless an alpha is given).

#include <cstdint>

#include <imgui.h>

namespace kerno::palette {

constexpr ImU32 rgb(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

inline constexpr ImU32 BG = rgb(10, 15, 39);
inline constexpr ImU32 SIDEBAR = rgb(12, 18, 46);
inline constexpr ImU32 SURFACE = rgb(21, 29, 69);
inline constexpr ImU32 SURFACE_RAISED = rgb(32, 42, 94);
inline constexpr ImU32 FIELD = rgb(18, 26, 62);
inline constexpr ImU32 BORDER = rgb(41, 51, 106);
inline constexpr ImU32 ACCENT = rgb(85, 70, 255);
inline constexpr ImU32 ACCENT_SOFT = rgb(154, 144, 255);
inline constexpr ImU32 ACCENT_BLUE = rgb(63, 123, 255);
inline constexpr ImU32 ACCENT_TINT = rgb(37, 33, 112);
inline constexpr ImU32 TEXT = rgb(245, 247, 255);
inline constexpr ImU32 TEXT_SOFT = rgb(214, 219, 242);
inline constexpr ImU32 TEXT_MUTED = rgb(170, 177, 212);
inline constexpr ImU32 TEXT_DIM = rgb(122, 131, 174);
inline constexpr ImU32 STAR = rgb(243, 167, 43);
inline constexpr ImU32 SUCCESS = rgb(31, 201, 147);
inline constexpr ImU32 DANGER = rgb(255, 90, 103);

// The edge of check boxes and radio buttons: 4.4 : 1 against a card, 5 : 1
// against the panels, where their fill (FIELD) all but disappears.
inline constexpr ImU32 CONTROL_EDGE = TEXT_DIM;

// Interaction states of widgets.
inline constexpr ImU32 HOVER_FILL = rgb(44, 30, 76);
inline constexpr ImU32 HOVER_OUTLINE = rgb(78, 56, 120);
inline constexpr ImU32 PRESSED_FILL = rgb(56, 36, 96);
inline constexpr ImU32 SELECTION = rgb(92, 40, 190);
inline constexpr ImU32 WHITE = rgb(255, 255, 255);

}  // namespace kerno::palette
