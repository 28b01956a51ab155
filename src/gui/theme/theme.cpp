/*
 * Fills the toolkit's style for the whole program. setup_theme makes the body font the default and
 * sets the base text size, then writes the dark scheme and after it the spacing, padding and
 * rounding. The scheme is laid over the toolkit's own dark preset, so any colour slot left out of
 * the table keeps the preset's value. Both apply functions write straight into the ImGuiStyle they
 * are given.
 */
#include "theme/theme.hpp"

#include "theme/palette.hpp"

namespace kerno {
namespace {

// Unpacks a 32-bit packed palette colour into the float RGBA form that the style's colour slots
// hold.
ImVec4 colour(ImU32 packed) { return ImGui::ColorConvertU32ToFloat4(packed); }

}  // namespace

// Sets sizes only, no colours. It leaves frame borders at zero so fields show as fills, and it
// drops touch padding so hit areas match what is drawn.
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

// Starts from StyleColorsDark and then overwrites every slot in the table below with a palette
// colour.
void apply_dark_scheme(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);
  using namespace palette;
  // Fully transparent: child windows, scrollbar tracks, resize grips and plain table rows show
  // whatever lies behind them.
  constexpr ImU32 kClear = IM_COL32(0, 0, 0, 0);
  struct SchemeColour {
    ImGuiCol slot;
    ImU32 packed;
  };
  // Pairs of slot and palette colour. Hovered and active frame fields reuse FIELD, so input fields
  // do not change colour under the mouse.
  constexpr SchemeColour kDarkScheme[] = {
      {ImGuiCol_Text, TEXT},
      {ImGuiCol_TextDisabled, TEXT_DIM},
      {ImGuiCol_WindowBg, SURFACE},
      {ImGuiCol_ChildBg, kClear},
      {ImGuiCol_PopupBg, SURFACE},
      {ImGuiCol_Border, BORDER},
      {ImGuiCol_BorderShadow, kClear},
      {ImGuiCol_FrameBg, FIELD},
      {ImGuiCol_FrameBgHovered, FIELD},
      {ImGuiCol_FrameBgActive, FIELD},
      {ImGuiCol_TitleBg, SURFACE},
      {ImGuiCol_TitleBgActive, SURFACE},
      {ImGuiCol_TitleBgCollapsed, SURFACE},
      {ImGuiCol_MenuBarBg, SURFACE},
      {ImGuiCol_ScrollbarBg, kClear},
      {ImGuiCol_ScrollbarGrab, SURFACE_RAISED},
      {ImGuiCol_ScrollbarGrabHovered, HOVER_OUTLINE},
      {ImGuiCol_ScrollbarGrabActive, ACCENT},
      {ImGuiCol_CheckMark, ACCENT_SOFT},
      {ImGuiCol_SliderGrab, ACCENT},
      {ImGuiCol_SliderGrabActive, ACCENT_SOFT},
      {ImGuiCol_Button, SURFACE_RAISED},
      {ImGuiCol_ButtonHovered, HOVER_FILL},
      {ImGuiCol_ButtonActive, PRESSED_FILL},
      {ImGuiCol_Header, SELECTION},
      {ImGuiCol_HeaderHovered, HOVER_FILL},
      {ImGuiCol_HeaderActive, PRESSED_FILL},
      {ImGuiCol_Separator, BORDER},
      {ImGuiCol_SeparatorHovered, HOVER_OUTLINE},
      {ImGuiCol_SeparatorActive, ACCENT},
      {ImGuiCol_ResizeGrip, kClear},
      {ImGuiCol_ResizeGripHovered, HOVER_OUTLINE},
      {ImGuiCol_ResizeGripActive, ACCENT},
      {ImGuiCol_Tab, SURFACE_RAISED},
      {ImGuiCol_TabHovered, HOVER_FILL},
      {ImGuiCol_TabSelected, PRESSED_FILL},
      {ImGuiCol_TabDimmed, SURFACE_RAISED},
      {ImGuiCol_TabDimmedSelected, PRESSED_FILL},
      {ImGuiCol_PlotHistogram, ACCENT},
      {ImGuiCol_PlotHistogramHovered, ACCENT_SOFT},
      {ImGuiCol_TableHeaderBg, SURFACE_RAISED},
      {ImGuiCol_TableBorderStrong, BORDER},
      {ImGuiCol_TableBorderLight, BORDER},
      {ImGuiCol_TableRowBg, kClear},
      {ImGuiCol_TableRowBgAlt, SURFACE},  // faint background of striped rows
      {ImGuiCol_TextSelectedBg, SELECTION},
      {ImGuiCol_DragDropTarget, ACCENT_SOFT},
      {ImGuiCol_NavCursor, ACCENT},
  };
  // Each entry is converted and written to its slot. A slot listed twice would keep the later
  // colour.
  for (const SchemeColour& entry : kDarkScheme) style.Colors[entry.slot] = colour(entry.packed);
  // Black at 140/255 alpha, set on its own, so a modal dims the window behind it without hiding
  // it.
  style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 140.0f / 255.0f);
}

// Needs a current toolkit context, because it writes the global IO and style. The body font
// becomes the default and kBodySize the base size.
void setup_theme(ImFont* body_font) {
  ImGui::GetIO().FontDefault = body_font;
  ImGuiStyle& style = ImGui::GetStyle();
  style.FontSizeBase = kBodySize;
  apply_dark_scheme(style);
  apply_text_styles(style);
}

}  // namespace kerno
