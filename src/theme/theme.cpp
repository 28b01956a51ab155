/*
 * Holds the font library that pages look fonts up in and writes the theme's spacing and colours
 * into the toolkit style. `setup_theme` ties it together: it records the library, makes its
 * regular face the default at the body size, then applies the colours and the spacing.
 * `theme_font` and `push_font` read the recorded library on every call, so it has to stay alive as
 * long as frames are drawn with it.
 */
#include "theme/theme.hpp"

#include <cmath>

#include "theme/palette.hpp"

namespace kerno {
namespace {

// Not owned; null until `use_font_library` or `setup_theme` runs, and `theme_font` then falls back
// to the toolkit's current font.
const FontLibrary* g_fonts = nullptr;

ImVec4 colour(ImU32 packed) { return ImGui::ColorConvertU32ToFloat4(packed); }

}  // namespace

void use_font_library(const FontLibrary* fonts) { g_fonts = fonts; }

// The size does not pick the font: each face is one toolkit font for every size, and `push_font`
// hands the size to the toolkit along with it.
ImFont* theme_font(FontFace face, float) {
  ImFont* font = g_fonts ? g_fonts->get(face) : nullptr;
  return font ? font : ImGui::GetFont();
}

void push_font(FontFace face, float size) { ImGui::PushFont(theme_font(face, size), size); }

void pop_font() { ImGui::PopFont(); }

void apply_text_styles(ImGuiStyle& style) {
  style.WindowPadding = kWindowPadding;
  style.ItemSpacing = kItemSpacing;
  // 8 above and below a 14-point label makes the 30-point interactive height.
  style.FramePadding = ImVec2(12.0f, (kInteractiveHeight - kBodySize) / 2.0f);
  style.ScrollbarSize = 8.0f;
  style.ScrollbarRounding = 4.0f;
  style.GrabMinSize = 12.0f;
  style.FrameRounding = 8.0f;
  style.GrabRounding = 8.0f;
  style.ChildRounding = 8.0f;
  style.TabRounding = 8.0f;
  style.WindowRounding = 14.0f;
  style.PopupRounding = 10.0f;
  style.WindowBorderSize = 1.0f;
  style.PopupBorderSize = 1.0f;
  style.ChildBorderSize = 1.0f;
  style.FrameBorderSize = 0.0f;
  style.TouchExtraPadding = ImVec2(0.0f, 0.0f);
}

void apply_dark_scheme(ImGuiStyle& style) {
  // Starting from the toolkit's dark colours means every slot not set below keeps a dark default
  // rather than a stale value.
  ImGui::StyleColorsDark(&style);
  using namespace palette;
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = colour(TEXT);
  c[ImGuiCol_TextDisabled] = colour(TEXT_DIM);
  c[ImGuiCol_WindowBg] = colour(SURFACE);
  // Transparent child and row backgrounds let the parent window's surface show through scroll
  // areas and tables.
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = colour(SURFACE);
  c[ImGuiCol_Border] = colour(BORDER);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = colour(FIELD);
  c[ImGuiCol_FrameBgHovered] = colour(FIELD);
  c[ImGuiCol_FrameBgActive] = colour(FIELD);
  c[ImGuiCol_TitleBg] = colour(SURFACE);
  c[ImGuiCol_TitleBgActive] = colour(SURFACE);
  c[ImGuiCol_TitleBgCollapsed] = colour(SURFACE);
  c[ImGuiCol_MenuBarBg] = colour(SURFACE);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = colour(SURFACE_RAISED);
  c[ImGuiCol_ScrollbarGrabHovered] = colour(HOVER_OUTLINE);
  c[ImGuiCol_ScrollbarGrabActive] = colour(ACCENT);
  c[ImGuiCol_CheckMark] = colour(ACCENT_SOFT);
  c[ImGuiCol_SliderGrab] = colour(ACCENT);
  c[ImGuiCol_SliderGrabActive] = colour(ACCENT_SOFT);
  c[ImGuiCol_Button] = colour(SURFACE_RAISED);
  c[ImGuiCol_ButtonHovered] = colour(HOVER_FILL);
  c[ImGuiCol_ButtonActive] = colour(PRESSED_FILL);
  c[ImGuiCol_Header] = colour(SELECTION);
  c[ImGuiCol_HeaderHovered] = colour(HOVER_FILL);
  c[ImGuiCol_HeaderActive] = colour(PRESSED_FILL);
  c[ImGuiCol_Separator] = colour(BORDER);
  c[ImGuiCol_SeparatorHovered] = colour(HOVER_OUTLINE);
  c[ImGuiCol_SeparatorActive] = colour(ACCENT);
  // The resize grip is invisible until hovered or dragged.
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = colour(HOVER_OUTLINE);
  c[ImGuiCol_ResizeGripActive] = colour(ACCENT);
  c[ImGuiCol_Tab] = colour(SURFACE_RAISED);
  c[ImGuiCol_TabHovered] = colour(HOVER_FILL);
  c[ImGuiCol_TabSelected] = colour(PRESSED_FILL);
  c[ImGuiCol_TabDimmed] = colour(SURFACE_RAISED);
  c[ImGuiCol_TabDimmedSelected] = colour(PRESSED_FILL);
  c[ImGuiCol_PlotHistogram] = colour(ACCENT);
  c[ImGuiCol_PlotHistogramHovered] = colour(ACCENT_SOFT);
  c[ImGuiCol_TableHeaderBg] = colour(SURFACE_RAISED);
  c[ImGuiCol_TableBorderStrong] = colour(BORDER);
  c[ImGuiCol_TableBorderLight] = colour(BORDER);
  c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = colour(SURFACE);  // faint background of striped rows
  c[ImGuiCol_TextSelectedBg] = colour(SELECTION);
  c[ImGuiCol_DragDropTarget] = colour(ACCENT_SOFT);
  c[ImGuiCol_NavCursor] = colour(ACCENT);
  // Black at an alpha of 140/255, about 55 %, dims whatever lies behind a modal.
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 140.0f / 255.0f);
}

void setup_theme(const FontLibrary& fonts) {
  use_font_library(&fonts);
  // Text drawn without a pushed font uses the regular face at `kBodySize`.
  ImGui::GetIO().FontDefault = fonts.get(FontFace::Regular);
  ImGuiStyle& style = ImGui::GetStyle();
  style.FontSizeBase = kBodySize;
  // The colours come before the spacing; `apply_dark_scheme` resets only colours, so
  // `apply_text_styles` is not undone by it.
  apply_dark_scheme(style);
  apply_text_styles(style);
}

}  // namespace kerno
