/*
 * Basic widgets built on Dear ImGui's internal item calls. clickable_area registers a box, runs
 * button behaviour and splits left, right and double clicks into an Interaction; buttons, icon
 * buttons and labels lay text out with lay_out_text or lay_out_line and paint it into the window's
 * draw list. Tooltips sit below the hovered item, flip above it when they would leave the
 * viewport, and are clamped into it. begin_menu_popup leaves one style variable pushed, which
 * end_menu_popup pops, so the two must pair. gap moves the cursor and extends the content bounds
 * with it.
 */
#include "widgets/basics.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/painting.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// The dummy reserves the block's extent so layout advances even when nothing is painted; painting
// happens only when the item is visible.
void block_item(const TextBlock& block) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(block.extent);
  if (ImGui::IsItemVisible()) paint_text_block(ImGui::GetWindowDrawList(), block, at);
}

// A gradient takes precedence over `fill`; with neither, the button has no background.
struct ButtonLook {
  FontFace face = FontFace::Regular;
  float size = kButtonSize;
  ImU32 text_colour = palette::TEXT;
  ImU32 fill = 0;  // 0: transparent
  float radius = 8.0f;
  ImVec2 min_size{0.0f, 0.0f};
  bool gradient = false;
  bool fixed_size = false;  // exactly `min_size`, whatever the text's width
};

void paint_button_edge(const Interaction& result, float radius) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The held outline takes precedence over the hover outline; an idle button gets no edge.
  if (result.held)
    painter->AddRect(result.min, result.max, palette::ACCENT, radius, 0, 1.0f);
  else if (result.hovered)
    painter->AddRect(result.min, result.max, palette::HOVER_OUTLINE, radius, 0, 1.0f);
}

// Size: text width plus frame padding on both sides, text height plus 12, grown to min_size and to
// kInteractiveHeight; fixed_size replaces all of it with min_size, even below kInteractiveHeight.
// E.g. text 50×17 with a padding of 10 gives 70×29 before the minimums.
Interaction button(std::string_view text, const ButtonLook& look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 label = text_size(text, look.size, look.face);
  ImVec2 size(label.x + style.FramePadding.x * 2.0f, label.y + 12.0f);
  size.x = std::max(size.x, look.min_size.x);
  size.y = std::max({size.y, look.min_size.y, kInteractiveHeight});
  if (look.fixed_size) size = look.min_size;
  // The text is the ID, so two buttons with the same text in one ID scope share an ID.
  Interaction result = clickable_area(text, size);
  // A clipped button still reports its interaction but paints nothing.
  if (!result.visible) return result;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (look.gradient)
    paint_gradient_bar(painter, result.min, result.max, look.radius,
                       result.hovered ? palette::ACCENT_SOFT : palette::ACCENT, palette::ACCENT_BLUE);
  else if (look.fill)
    painter->AddRectFilled(result.min, result.max, look.fill, look.radius);
  paint_button_edge(result, look.radius);
  paint_text(painter, result.centre(), Anchor::CentreCentre, text, look.size, look.text_colour, look.face);
  return result;
}

// Gradient fill, white semi-bold text, at least 36 px tall.
ButtonLook primary_look() {
  return {.face = FontFace::SemiBold,
          .size = kButtonSize,
          .text_colour = palette::WHITE,
          .fill = 0,
          .radius = 9.0f,
          .min_size = ImVec2(0, 36),
          .gradient = true};
}

}  // namespace

// False for windows that skip items or are hidden, otherwise whether the box overlaps the clip
// rectangle.
bool rect_visible(ImVec2 min, ImVec2 max) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems || window->Hidden) return false;
  return window->ClipRect.Overlaps(ImRect(min, max));
}

// When the window skips items the result is all defaults. ItemSize runs before ItemAdd, so the
// layout advances even when ItemAdd rejects a clipped box; min and max are set in either case.
Interaction clickable_area(std::string_view id_text, ImVec2 size) {
  Interaction result;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return result;
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  const ImRect box(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
  result.min = box.Min;
  result.max = box.Max;
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(box, id)) return result;
  result.visible = rect_visible(box.Min, box.Max);
  // Both mouse buttons press on release over the item.
  result.clicked = ImGui::ButtonBehavior(box, id, &result.hovered, &result.held,
                                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                             ImGuiButtonFlags_PressedOnClickRelease);
  // A right release without a left one becomes secondary_clicked, so `clicked` means the left
  // button only.
  if (result.clicked && ImGui::GetIO().MouseReleased[ImGuiMouseButton_Right] &&
      !ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left]) {
    result.clicked = false;
    result.secondary_clicked = true;
  }
  // A double click counts when its second press is released, like any click.
  const ImGuiIO& io = ImGui::GetIO();
  // Needs a left release with a click count of exactly 2; a third quick click has count 3 and is
  // not a double click.
  result.double_clicked =
      result.clicked && io.MouseReleased[ImGuiMouseButton_Left] && io.MouseClickedLastCount[ImGuiMouseButton_Left] == 2;
  if (result.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return result;
}

// The colour is stored in the block so the painting overloads without a colour argument can use
// it.
TextBlock text_label(std::string_view text, float size, ImU32 colour, float max_width, int max_rows,
                     FontFace face) {
  TextBlock block = lay_out_text(text, face, size, max_width, max_rows);
  block.colour = colour;
  return block;
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left) {
  paint_text_block(painter, block, top_left, block.colour);
}

// `place_min` and `place_max` are passed on packed as one ImVec4.
void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImVec2 place_min,
                      ImVec2 place_max) {
  const ImVec4 place(place_min.x, place_min.y, place_max.x, place_max.y);
  paint_text_block(painter, block, top_left, block.colour, &place);
}

// Each row is centred in `width` and rounded to a whole pixel; a row wider than `width` starts at
// the left edge. Rows sit `block.size` apart, e.g. width 200 and a 150 px row give an offset of
// 25.
void paint_centred_rows(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, float width) {
  for (int i = 0; i < block.row_count; ++i) {
    const float x = std::round(top_left.x + std::max(0.0f, (width - text_row_width(block, i)) * 0.5f));
    paint_text_row(painter, block, i, ImVec2(x, top_left.y + block.size * static_cast<float>(i)), block.colour);
  }
}

// Extent of the text as one unwrapped line.
ImVec2 text_size(std::string_view text, float size, FontFace face) { return lay_out_line(text, face, size).extent; }

void paint_text(ImDrawList* painter, ImVec2 at, Anchor anchor, std::string_view text, float size, ImU32 colour,
                FontFace face, const ImVec4* place) {
  const TextBlock line = lay_out_line(text, face, size);
  const ImVec2 extent = line.extent;
  ImVec2 top_left = at;
  // Anchors move the top left from `at`: centre-centre at (100, 50) with a 40×16 extent starts at
  // (80, 42).
  switch (anchor) {
    case Anchor::LeftTop:
      break;
    case Anchor::LeftCentre:
      top_left.y -= extent.y * 0.5f;
      break;
    case Anchor::CentreCentre:
      top_left = ImVec2(at.x - extent.x * 0.5f, at.y - extent.y * 0.5f);
      break;
    case Anchor::RightCentre:
      top_left = ImVec2(at.x - extent.x, at.y - extent.y * 0.5f);
      break;
  }
  paint_text_block(painter, line, ImVec2(std::round(top_left.x), std::round(top_left.y)), colour, place);
}

// AtWidth wraps at the available width, never below 10 px. The item has ID 0, so it takes no
// input; when ItemAdd rejects it as clipped nothing is painted.
void label(std::string_view text, float size, ImU32 colour, FontFace face, TextWrap wrap, int max_rows) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const TextBlock block = wrap == TextWrap::AtWidth
                              ? lay_out_text(text, face, size, std::max(ImGui::GetContentRegionAvail().x, 10.0f),
                                             max_rows)
                              : lay_out_line(text, face, size);
  const ImVec2 at = window->DC.CursorPos;
  ImGui::ItemSize(block.extent);
  if (!ImGui::ItemAdd(ImRect(at, ImVec2(at.x + block.extent.x, at.y + block.extent.y)), 0)) return;
  paint_text_block(window->DrawList, block, at, colour);
}

// One row cut to the available width; the full text shows as a tooltip only when it was cut.
void line_label(std::string_view text, float size, ImU32 colour, FontFace face) {
  if (ImGui::GetCurrentWindow()->SkipItems) return;
  const TextBlock block =
      text_label(text, size, colour, std::max(ImGui::GetContentRegionAvail().x, 10.0f), row_limit::kLine, face);
  block_item(block);
  if (block.cut && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) tooltip(text);
}

// Unwrapped text is centred as one item through centre_next; wrapped text takes a dummy the whole
// width and centres each row inside it.
void centred_label(std::string_view text, float size, ImU32 colour, FontFace face, TextWrap wrap, int max_rows) {
  if (wrap == TextWrap::None) {
    centre_next(text_size(text, size, face).x);
    label(text, size, colour, face);
    return;
  }
  const float width = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
  const TextBlock block = text_label(text, size, colour, width, max_rows, face);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, block.extent.y));
  paint_centred_rows(ImGui::GetWindowDrawList(), block, at, width);
}

void centre_next(float width) {
  const float available = ImGui::GetContentRegionAvail().x;
  // The cursor moves only when there is more room than `width`; otherwise the item stays at the
  // left.
  if (available > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round((available - width) * 0.5f));
}

void wrapped_paragraphs(std::string_view text, float size, ImU32 colour, float width, FontFace face,
                        int max_rows) {
  block_item(text_label(text, size, colour, width, max_rows, face));
}

Interaction primary_button(std::string_view text) { return button(text, primary_look()); }

// Reserves a square of `size` and paints the spinner at its centre.
void spinner(float size, ImU32 colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  paint_spinner(ImGui::GetWindowDrawList(), ImVec2(at.x + size * 0.5f, at.y + size * 0.5f), size, colour);
}

// The same width formula as button(), before any minimum size.
float button_width(std::string_view text, FontFace face) {
  return text_size(text, kButtonSize, face).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

Interaction secondary_button(std::string_view text) {
  // Positional fields: no gradient and no fixed size, so the text's width decides.
  return button(text, {FontFace::Regular, kButtonSize, palette::TEXT, palette::SURFACE_RAISED, 9.0f, ImVec2(0, 36)});
}

Interaction icon_button(std::string_view icon, std::string_view tooltip) {
  // Square whatever the glyph: rows of icon buttons line up to the pixel.
  Interaction result =
      button(icon, {.face = FontFace::Regular,
                    .size = 15.0f,
                    .text_colour = palette::TEXT_SOFT,
                    .fill = 0,
                    .radius = 8.0f,
                    .min_size = ImVec2(32, 32),
                    .gradient = false,
                    .fixed_size = true});
  // The tooltip waits for ImGui's tooltip hover rule, not just any hover.
  if (result.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) kerno::tooltip(tooltip);
  return result;
}

namespace {

// The control is drawn with a 1.5 px edge in the control-edge colour.
template <class Draw>
bool with_control_edge(Draw&& draw) {
  StyleVars vars;
  vars.set(ImGuiStyleVar_FrameBorderSize, 1.5f);
  StyleColors colours;
  colours.set(ImGuiCol_Border, palette::CONTROL_EDGE);
  return draw();
}

}  // namespace

// A check box's square and a radio circle are as tall as their label and
// 2 px more on each side, not as tall as a field.
constexpr float kControlPadding = 2.0f;

// The vertical padding is kControlPadding so the square follows the label's height.
bool check_box(const char* text, bool& value) {
  return with_control_edge([&] {
    StyleVars vars;
    // A square this small would be a circle with the theme's rounding.
    vars.set(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, kControlPadding))
        .set(ImGuiStyleVar_FrameRounding, 4.0f);
    return ImGui::Checkbox(text, &value);
  });
}

bool radio_button(const char* text, bool active) {
  return with_control_edge([&] {
    StyleVars vars;
    vars.set(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, kControlPadding));
    return ImGui::RadioButton(text, active);
  });
}

// From a radio control's left to its label: the circle's side (font size plus 2 px on each side)
// plus the inner spacing, e.g. a 14 px font gives 18 plus that spacing.
float radio_label_offset() {
  return ImGui::GetFontSize() + 2.0f * kControlPadding + ImGui::GetStyle().ItemInnerSpacing.x;
}

// The tooltip text is also the ID; only the edge and the line icon are painted, with no fill.
Interaction icon_button(LineIcon icon, std::string_view tooltip) {
  Interaction result = clickable_area(tooltip, ImVec2(32.0f, 32.0f));
  if (result.visible) {
    paint_button_edge(result, 8.0f);
    paint_line_icon(ImGui::GetWindowDrawList(), icon, result.centre(), 18.0f, palette::TEXT_SOFT);
  }
  if (result.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) kerno::tooltip(tooltip);
  return result;
}

namespace {

// `x` follows the mouse while it lies within the control horizontally, else the control's left
// edge. Placed 6 px below the control, or above it when it would pass the viewport's bottom, then
// clamped; the max() keeps the clamp's range valid when the tooltip is larger than the viewport.
ImVec2 tooltip_place(const ImRect& control, ImVec2 size) {
  constexpr float kGap = 6.0f;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 low(viewport->Pos.x + viewport->Size.x - size.x, viewport->Pos.y + viewport->Size.y - size.y);
  ImVec2 place(ImGui::GetIO().MousePos.x, control.Max.y + kGap);
  if (!ImGui::IsMousePosValid() || place.x < control.Min.x || place.x > control.Max.x) place.x = control.Min.x;
  if (place.y > low.y) place.y = control.Min.y - kGap - size.y;
  return ImVec2(std::clamp(place.x, viewport->Pos.x, std::max(low.x, viewport->Pos.x)),
                std::clamp(place.y, viewport->Pos.y, std::max(low.y, viewport->Pos.y)));
}

}  // namespace

void tooltip(std::string_view text, float width) {
  const ImRect control(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const ImVec2 display = ImGui::GetMainViewport()->Size;
  // The text width is the asked width or the display width, whichever is less, minus padding on
  // both sides, at least 10 px; the rows are limited to a share of the screen.
  const float text_width = std::max(std::min(width, display.x) - 2.0f * kWindowPadding.x, 10.0f);
  const float size = ImGui::GetFontSize();
  const TextBlock block = text_label(text, size, ImGui::GetColorU32(ImGuiCol_Text), text_width,
                                     rows_on_screen(size, 2.0f * kWindowPadding.y, row_limit::kTooltipShare));
  ImGui::SetNextWindowPos(tooltip_place(control, ImVec2(block.extent.x + 2.0f * kWindowPadding.x,
                                                        block.extent.y + 2.0f * kWindowPadding.y)));
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, kWindowPadding);
  // As SetTooltip: the last tooltip asked for in the frame is the one shown.
  const bool open = ImGui::BeginTooltipEx(ImGuiTooltipFlags_OverridePrevious, ImGuiWindowFlags_None);
  // The padding is popped whether or not the tooltip opened.
  vars.pop();
  if (!open) return;
  block_item(block);
  ImGui::EndTooltip();
}

// Pushes two style variables; when open only the window padding, pushed last, is popped, and the
// item spacing waits for end_menu_popup. When closed both are popped, so end_menu_popup belongs
// only after a true return.
bool begin_menu_popup(const char* id) {
  // The spacing is popped by end_menu_popup: no scoped push can hold it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, kItemSpacing);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kWindowPadding);
  const bool open = ImGui::BeginPopup(id);
  ImGui::PopStyleVar(open ? 1 : 2);
  if (open) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Test mark named "menu-" plus the popup's id, covering the popup window.
    mark_rect(std::string("menu-") + id, window->Pos,
              ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    // Escape closes the menu from inside it.
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
  }
  return open;
}

void end_menu_popup() {
  ImGui::EndPopup();
  ImGui::PopStyleVar();
}

void gap(float amount) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + amount);
  // Only items grow a window's content: a gap that ends a window or a child
  // counts as its bottom room too.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

void form_label(std::string_view text) { label(text, 13.0f, palette::TEXT_SOFT); }

// 2 px above and below the heading, the 4 px that sidebar_panel counts into each heading's height.
void sidebar_heading(std::string_view text) {
  gap(2.0f);
  label(text, 11.0f, palette::TEXT_DIM, FontFace::SemiBold);
  gap(2.0f);
}

}  // namespace kerno
