#pragma once
// The program's one look: Inter with the icon face, Symbola and the other
// scripts' faces behind it, wider spacing than the toolkit's, and the dark
// violet-on-navy scheme.

#include <imgui.h>

#include "theme/fonts.hpp"
#include "theme/shaping.hpp"

namespace kerno {

// Text sizes of the roles.
inline constexpr float kHeadingSize = 24.0f;
inline constexpr float kBodySize = 14.0f;
inline constexpr float kButtonSize = 14.0f;
inline constexpr float kSmallSize = 12.0f;
inline constexpr float kMonospaceSize = 13.0f;
// Minimum height of buttons, text fields and other interactive widgets.
inline constexpr float kInteractiveHeight = 30.0f;
// The theme's margins inside windows, popups and tooltips, and between items.
inline constexpr ImVec2 kWindowPadding{8.0f, 8.0f};
// The window's fixed panels (sidebar, top bar, page, player screen, dialog
// backdrops): no title, frame or saved place, never moved.
inline constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                                ImGuiWindowFlags_NoSavedSettings |
                                                ImGuiWindowFlags_NoBringToFrontOnFocus;
inline constexpr ImVec2 kItemSpacing{8.0f, 8.0f};

// Installs the theme: the fonts the frames look up, the dark scheme, the
// text styles and spacing. Before the first frame, with the context current
// and created with `fonts.atlas()`.
void setup_theme(const FontLibrary& fonts);
// The spacing and interaction settings of the theme, written into `style`.
void apply_text_styles(ImGuiStyle& style);
// The dark scheme's colours, written into `style`.
void apply_dark_scheme(ImGuiStyle& style);

// The fonts in use (set by setup_theme; tests may set their own).
void use_font_library(const FontLibrary* fonts);
// The font of `face` (every size comes from it; glyphs load when first
// drawn), the toolkit's current font when no library is in use. Draw with
// the size itself.
ImFont* theme_font(FontFace face, float size);
// The shaper of the fonts in use (null when no library is in use): text that
// needs shaping is measured and drawn by it.
TextShaper* theme_shaper();
// How far below the top of a line of `size` its baseline lies, as the
// toolkit's fonts place it.
float baseline_offset(FontFace face, float size);
// Makes `face` at `size` the current font and size until the matching
// pop_font(). Pages use these rather than ImGui::PushFont, so they keep
// working whatever way the toolkit sizes fonts.
void push_font(FontFace face, float size);
void pop_font();
// The family of bold text ("inter-bold" first).
inline FontFace bold_family() { return FontFace::SemiBold; }

}  // namespace kerno
