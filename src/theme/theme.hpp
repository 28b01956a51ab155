#pragma once
// The program's one look: Inter in a fixed set of sizes with the icons from
// the symbol face, wider spacing than the toolkit's, and the dark
// violet-on-navy scheme.

#include <imgui.h>

#include "theme/fonts.hpp"

namespace kerno {

// Text sizes of the roles.
inline constexpr float kHeadingSize = 24.0f;
inline constexpr float kBodySize = 14.0f;
inline constexpr float kButtonSize = 14.0f;
inline constexpr float kSmallSize = 12.0f;
inline constexpr float kMonospaceSize = 13.0f;
// Minimum height of buttons, text fields and other interactive widgets.
inline constexpr float kInteractiveHeight = 30.0f;

// Every (face, size) the interface draws text with; the sizes that show
// catalogue names also get the glyphs of the loaded catalogue.
FontSetup theme_font_setup();

// Installs the theme: the fonts the frames look up, the dark scheme, the
// text styles and spacing. Before the first frame, with the context current.
// The window bakes theme_font_setup() while it opens (WindowOptions::fonts),
// so `fonts` already holds it.
void setup_theme(const FontLibrary& fonts);
// The spacing and interaction settings of the theme, written into `style`.
void apply_text_styles(ImGuiStyle& style);
// The dark scheme's colours, written into `style`.
void apply_dark_scheme(ImGuiStyle& style);

// The fonts in use (set by setup_theme; tests may set their own).
void use_font_library(const FontLibrary* fonts);
// The font baked for `face` at `size`: the nearest baked one otherwise, the
// toolkit's current font when nothing is baked. Draw with the size itself.
ImFont* theme_font(FontFace face, float size);
// Makes `face` at `size` the current font until the matching pop_font().
// Pages use these rather than ImGui::PushFont, so they keep working whatever
// way the toolkit sizes fonts.
void push_font(FontFace face, float size);
void pop_font();
// The family of bold text ("inter-bold" first).
inline FontFace bold_family() { return FontFace::SemiBold; }

}  // namespace kerno
