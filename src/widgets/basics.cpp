/*
 * Draws text, buttons and small controls on Dear ImGui, measuring each item and adding it to the
 * window's layout before painting it. Text that holds right-to-left script is laid out in its
 * joined form and converted through a cache that is renewed each frame, with its rows put in
 * visual order; other text goes straight to the font. text_label breaks text into a TextBlock of
 * at most a row limit and ends a cut last row with an ellipsis; the paint functions draw such
 * blocks row by row. Every button shape rests on clickable_area, which reports hover, hold, left,
 * right and double clicks.
 */
#include "widgets/basics.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "text/visual.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/painting.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

float width_of(ImFont* font, float size, const char* begin, const char* end) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

// Steps over one UTF-8 character, and always at least one byte, so a caller moves forward.
const char* next_char(const char* at, const char* end) {
  unsigned int c = 0;
  const int length = ImTextCharFromUtf8(&c, at, end);
  return at + std::max(length, 1);
}

// The longest prefix of [begin, end) that fits `width`, whole characters.
const char* fit_prefix(ImFont* font, float size, const char* begin, const char* end, float width) {
  // Adds each glyph's advance, scaled from the baked font size to the requested size, and stops
  // before the glyph that would overflow. With advances of 8 and a width of 20, two characters
  // fit, because the third would reach 24.
  const char* fits = begin;
  float used = 0.0f;
  ImFontBaked* baked = font->GetFontBaked(size);
  const float scale = size / baked->Size;
  for (const char* at = begin; at < end;) {
    unsigned int c = 0;
    const int length = std::max(ImTextCharFromUtf8(&c, at, end), 1);
    used += baked->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    if (used > width) break;
    at += length;
    fits = at;
  }
  return fits;
}

// Converted texts of the frames being drawn: a page redraws the same rows
// frame after frame, and each is converted once.
VisualTextCache& drawn_texts() {
  // A new frame count lets the cache renew itself; with no toolkit context, the cache is returned
  // as it is.
  static VisualTextCache cache;
  static int frame = -1;
  if (ImGui::GetCurrentContext() && ImGui::GetFrameCount() != frame) {
    frame = ImGui::GetFrameCount();
    cache.new_frame();
  }
  return cache;
}

// The rows of a block laid out on joined right-to-left text, put in visual
// order; the rows of a right-to-left paragraph end at the block's right edge.
void order_rows(TextBlock& block, std::string_view joined, VisualTextCache& cache) {
  // Rows arrive pointing into the joined text and leave pointing into the strings the cache
  // returns.
  const char* text_end = joined.data() + joined.size();
  float widest = 0.0f;
  for (int i = 0; i < block.row_count; ++i) {
    TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    // The paragraph the row belongs to: its logical line.
    const char* line_begin = row.begin;
    while (line_begin > joined.data() && line_begin[-1] != '\n') --line_begin;
    const char* line_end = std::find(row.begin, text_end, '\n');
    // The direction is judged on the whole paragraph, found by walking back to the previous line
    // break, so every row of a paragraph shares one direction.
    const TextDirection direction =
        paragraph_direction(std::string_view(line_begin, static_cast<size_t>(line_end - line_begin)));
    const std::string_view visual =
        cache.row(std::string_view(row.begin, static_cast<size_t>(row.end - row.begin)), direction, row.ellipsis);
    row.begin = visual.data();
    row.end = visual.data() + visual.size();
    // The ellipsis flag goes to the cache along with the row and is then cleared, so painting and
    // measuring add no separate ellipsis.
    row.ellipsis = false;
    // Direction marks are gone and brackets mirrored: measure what is drawn.
    const float width = width_of(block.font, block.size, row.begin, row.end);
    // Right-to-left rows are held at minus their width for now, because the widest row is known
    // only after the loop.
    row.x = direction == TextDirection::RightToLeft ? -width : 0.0f;
    widest = std::max(widest, width);
  }
  block.extent.x = widest;
  for (int i = 0; i < block.row_count; ++i) {
    TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    // Right-aligned against the widest row and rounded to a whole pixel: with a widest row of 120,
    // a row 80 wide gets x = 40.
    if (row.x < 0.0f) row.x = std::round(row.x + widest);
  }
}

// A block placed at the cursor as an item.
void block_item(const TextBlock& block) {
  // The Dummy reserves the block's room in the layout even when the block is clipped and nothing
  // is painted.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(block.extent);
  if (ImGui::IsItemVisible()) paint_text_block(ImGui::GetWindowDrawList(), block, at);
}

struct ButtonLook {
  FontFace face = FontFace::Regular;
  float size = kButtonSize;
  ImU32 text_colour = palette::TEXT;
  ImU32 fill = 0;  // 0: transparent
  float radius = 8.0f;
  ImVec2 min_size{0.0f, 0.0f};
  // When set, it takes the place of the fill.
  bool gradient = false;
  bool fixed_size = false;  // exactly `min_size`, whatever the text's width
};

// The hover and press edges of a frameless button.
void paint_button_edge(const Interaction& result, float radius) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // Holding takes precedence over hovering, so a pressed button shows the accent edge.
  if (result.held)
    painter->AddRect(result.min, result.max, palette::ACCENT, radius, 0, 1.0f);
  else if (result.hovered)
    painter->AddRect(result.min, result.max, palette::HOVER_OUTLINE, radius, 0, 1.0f);
}

Interaction button(std::string_view text, const ButtonLook& look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 label = text_size(text, look.size, look.face);
  // The natural size is the label plus frame padding on each side, and 12 px more in height. It is
  // then raised to the minimum size and the interactive height, or replaced outright by a fixed
  // size. A 60×15 label with 10 px padding gives 80×27 before the minimums.
  ImVec2 size(label.x + style.FramePadding.x * 2.0f, label.y + 12.0f);
  size.x = std::max(size.x, look.min_size.x);
  size.y = std::max({size.y, look.min_size.y, kInteractiveHeight});
  if (look.fixed_size) size = look.min_size;
  // The text is also the item's ID, so two buttons with the same text in one ID scope share an ID.
  Interaction result = clickable_area(text, size);
  // Only painting is skipped for a box outside the clip rectangle; layout and input have already
  // been handled.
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

ButtonLook primary_look() {
  // A gradient button ignores the fill, and 36 px is only its minimum height.
  return {.face = FontFace::SemiBold,
          .size = kButtonSize,
          .text_colour = palette::WHITE,
          .fill = 0,
          .radius = 9.0f,
          .min_size = ImVec2(0, 36),
          .gradient = true};
}

}  // namespace

bool rect_visible(ImVec2 min, ImVec2 max) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // A skipped or hidden window shows nothing, whatever the rectangles are.
  if (window->SkipItems || window->Hidden) return false;
  return window->ClipRect.Overlaps(ImRect(min, max));
}

Interaction clickable_area(std::string_view id_text, ImVec2 size) {
  Interaction result;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // A skipped window gets an empty result and takes no layout space.
  if (window->SkipItems) return result;
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  const ImRect box(window->DC.CursorPos, ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
  result.min = box.Min;
  result.max = box.Max;
  // The space is taken before ItemAdd, so a clipped area still moves the cursor on and returns its
  // box with every flag false.
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(box, id)) return result;
  result.visible = rect_visible(box.Min, box.Max);
  // Either mouse button counts, and only when it is released over the area.
  result.clicked = ImGui::ButtonBehavior(box, id, &result.hovered, &result.held,
                                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                             ImGuiButtonFlags_PressedOnClickRelease);
  // Releasing the right button alone makes a secondary click; if both buttons are released in the
  // same frame, it stays a primary click.
  if (result.clicked && ImGui::GetIO().MouseReleased[ImGuiMouseButton_Right] &&
      !ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left]) {
    result.clicked = false;
    result.secondary_clicked = true;
  }
  // A double click counts when its second press is released, like any click.
  const ImGuiIO& io = ImGui::GetIO();
  result.double_clicked =
      result.clicked && io.MouseReleased[ImGuiMouseButton_Left] && io.MouseClickedLastCount[ImGuiMouseButton_Left] == 2;
  if (result.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return result;
}

TextBlock text_label(std::string_view text, float size, ImU32 colour, float max_width, int max_rows,
                     FontFace face) {
  TextBlock block;
  block.font = theme_font(face, size);
  block.size = size;
  block.colour = colour;
  // The width never drops below 10 px, a NaN width is taken as 10, and the row limit is clamped to
  // between 1 and kMaxRows.
  const float width = std::isnan(max_width) ? 10.0f : std::max(max_width, 10.0f);
  const int rows = std::clamp(max_rows, 1, TextBlock::kMaxRows);
  ImFont* font = block.font;
  // Right-to-left text is laid out with its letters joined, as wide as it is
  // drawn, and then each row is put in visual order.
  VisualTextCache* cache = has_right_to_left(text) ? &drawn_texts() : nullptr;
  if (cache) text = cache->joined(text);
  const char* at = text.data();
  const char* end = text.data() + text.size();
  float widest = 0.0f;
  // Each pass lays out one row and finds where the next one begins; the loop ends at the row limit
  // or when no text remains.
  while (block.row_count < rows) {
    const char* line_end = std::find(at, end, '\n');
    const char* row_end = line_end;
    if (width_of(font, size, at, line_end) > width) {
      // A single row is cut at the last character that fits; with several rows, the text breaks at
      // word boundaries found by the font.
      row_end = rows == 1 ? fit_prefix(font, size, at, line_end, width)
                          : font->CalcWordWrapPosition(size, at, line_end, width);
      if (row_end <= at) row_end = next_char(at, line_end);  // always progress
    }
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    row.begin = at;
    row.end = row_end;
    // The rest of the text after this row.
    const char* rest = row_end;
    if (rest == line_end && rest < end) ++rest;  // past the line break
    else
      while (rest < line_end && *rest == ' ') ++rest;  // wrapped: spaces vanish at the break
    const bool more = rest < end;
    // For example, a width of 100 and an ellipsis 8 wide leave 92 px for the last row's text,
    // whose trailing spaces are then trimmed.
    if (block.row_count == rows && more) {
      // The last row allowed, cut: make room for the ellipsis.
      const float ellipsis = width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
      row.end = fit_prefix(font, size, row.begin, row.end, width - ellipsis);
      while (row.end > row.begin && row.end[-1] == ' ') --row.end;
      row.ellipsis = true;
    }
    // The row's width includes the ellipsis, so the block's extent covers everything that is
    // painted.
    float row_width = width_of(font, size, row.begin, row.end);
    if (row.ellipsis) row_width += width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
    widest = std::max(widest, row_width);
    if (!more) break;
    at = rest;
  }
  // The height is one font size per row: a 13 px font over three rows gives 39.
  block.extent = ImVec2(widest, size * static_cast<float>(block.row_count));
  if (cache) order_rows(block, text, *cache);
  return block;
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left) {
  paint_text_block(painter, block, top_left, block.colour);
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImU32 colour) {
  // Row i sits i font sizes down, shifted by the row's own x offset.
  for (int i = 0; i < block.row_count; ++i) {
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    paint_text_row(painter, block, i, ImVec2(top_left.x + row.x, top_left.y + block.size * static_cast<float>(i)),
                   colour);
  }
}

float text_row_width(const TextBlock& block, int index) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  // Includes the ellipsis too, matching what paint_text_row draws.
  float width = width_of(block.font, block.size, row.begin, row.end);
  if (row.ellipsis) width += width_of(block.font, block.size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
  return width;
}

void paint_text_row(ImDrawList* painter, const TextBlock& block, int index, ImVec2 at, ImU32 colour) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  painter->AddText(block.font, block.size, at, colour, row.begin, row.end);
  if (row.ellipsis) {
    // The ellipsis starts where the row's text ends.
    const float x = at.x + width_of(block.font, block.size, row.begin, row.end);
    painter->AddText(block.font, block.size, ImVec2(x, at.y), colour, kEllipsis.data(),
                     kEllipsis.data() + kEllipsis.size());
  }
}

void paint_centred_rows(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, float width) {
  for (int i = 0; i < block.row_count; ++i) {
    // Each row is centred on its own and never starts left of top_left.x, and row.x is ignored.
    // With a width of 200, a row 120 wide starts 40 px in.
    const float x = std::round(top_left.x + std::max(0.0f, (width - text_row_width(block, i)) * 0.5f));
    paint_text_row(painter, block, i, ImVec2(x, top_left.y + block.size * static_cast<float>(i)), block.colour);
  }
}

std::string_view drawn_line(std::string_view text) {
  // Only text holding right-to-left script is converted; any other text comes back unchanged.
  return has_right_to_left(text) ? drawn_texts().line(text) : text;
}

ImVec2 text_size(std::string_view text, float size, FontFace face) {
  // Measured as it will be drawn, so the sizes agree with paint_text.
  text = drawn_line(text);
  ImFont* font = theme_font(face, size);
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void paint_text(ImDrawList* painter, ImVec2 at, Anchor anchor, std::string_view text, float size, ImU32 colour,
                FontFace face) {
  text = drawn_line(text);
  ImFont* font = theme_font(face, size);
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  ImVec2 top_left = at;
  // The anchor names which point of the text lands on at. For RightCentre, a text 50×16 anchored
  // at (100, 40) starts at (50, 32).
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
  // Rounded so the text starts on a whole pixel.
  painter->AddText(font, size, ImVec2(std::round(top_left.x), std::round(top_left.y)), colour, text.data(),
                   text.data() + text.size());
}

void label(std::string_view text, float size, ImU32 colour, FontFace face, TextWrap wrap) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  // With wrapping, the width is what remains of the content region, at least 10 px; a width of 0
  // tells the toolkit not to wrap.
  const float wrap_width = wrap == TextWrap::AtWidth ? std::max(ImGui::GetContentRegionAvail().x, 10.0f) : 0.0f;
  if (has_right_to_left(text)) {
    // Each row in visual order: the toolkit would wrap converted text from its wrong end.
    if (wrap == TextWrap::AtWidth) {
      block_item(text_label(text, size, colour, wrap_width, TextBlock::kMaxRows, face));
      return;
    }
    text = drawn_line(text);
  }
  ImFont* font = theme_font(face, size);
  const ImVec2 extent =
      font->CalcTextSizeA(size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
  const ImVec2 at = window->DC.CursorPos;
  ImGui::ItemSize(extent);
  // With ID 0, the label takes space and can be clipped but never takes input.
  if (!ImGui::ItemAdd(ImRect(at, ImVec2(at.x + extent.x, at.y + extent.y)), 0)) return;
  window->DrawList->AddText(font, size, at, colour, text.data(), text.data() + text.size(), wrap_width);
}

Interaction primary_button(std::string_view text) { return button(text, primary_look()); }

void spinner(float size, ImU32 colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The square is reserved first, and the spinner is then painted centred on it.
  ImGui::Dummy(ImVec2(size, size));
  paint_spinner(ImGui::GetWindowDrawList(), ImVec2(at.x + size * 0.5f, at.y + size * 0.5f), size, colour);
}

float button_width(std::string_view text, FontFace face) {
  // Matches the natural width that button() computes before any minimum size.
  return text_size(text, kButtonSize, face).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

Interaction secondary_button(std::string_view text) {
  // A raised fill with a 9 px radius, at least 36 px tall.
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
  // The tooltip follows the toolkit's hover rules for tooltips.
  if (result.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) kerno::tooltip(tooltip);
  return result;
}

namespace {

// The edge around the toolkit's box or circle while `draw` lays it out.
template <class Draw>
bool with_control_edge(Draw&& draw) {
  // The pushes last until draw returns and pop as the scopes end, so only the widget drawn inside
  // gets the edge.
  StyleVars vars;
  vars.set(ImGuiStyleVar_FrameBorderSize, 1.5f);
  StyleColors colours;
  colours.set(ImGuiCol_Border, palette::CONTROL_EDGE);
  return draw();
}

}  // namespace

bool check_box(const char* text, bool& value) {
  return with_control_edge([&] { return ImGui::Checkbox(text, &value); });
}

// A radio circle as tall as its label and 2 px more on each side, not as
// tall as a field.
constexpr float kRadioPadding = 2.0f;

bool radio_button(const char* text, bool active) {
  return with_control_edge([&] {
    StyleVars vars;
    // Keeps the horizontal padding and sets 2 px above and below.
    vars.set(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, kRadioPadding));
    return ImGui::RadioButton(text, active);
  });
}

float radio_label_offset() {
  // The circle's height (the font size plus padding on both sides) plus the inner spacing. A 14 px
  // font with 4 px spacing puts the label 22 px right of where the circle starts.
  return ImGui::GetFontSize() + 2.0f * kRadioPadding + ImGui::GetStyle().ItemInnerSpacing.x;
}

Interaction icon_button(LineIcon icon, std::string_view tooltip) {
  // The tooltip text doubles as the area's ID.
  Interaction result = clickable_area(tooltip, ImVec2(32.0f, 32.0f));
  if (result.visible) {
    paint_button_edge(result, 8.0f);
    paint_line_icon(ImGui::GetWindowDrawList(), icon, result.centre(), 18.0f, palette::TEXT_SOFT);
  }
  if (result.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) kerno::tooltip(tooltip);
  return result;
}

void tooltip(std::string_view text, float wrap_width) {
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, kWindowPadding);
  // As SetTooltip: the last tooltip asked for in the frame is the one shown.
  const bool open = ImGui::BeginTooltipEx(ImGuiTooltipFlags_OverridePrevious, ImGuiWindowFlags_None);
  // Popped once the tooltip window has begun and taken its padding.
  vars.pop();
  if (!open) return;
  if (has_right_to_left(text)) {
    // The wrap position is a window x, so the cursor's x is subtracted to get the text's width;
    // with no wrap position, rows break only at line breaks.
    const float width = wrap_width > 0.0f ? wrap_width - ImGui::GetCursorPosX() : FLT_MAX;
    block_item(text_label(text, ImGui::GetFontSize(), ImGui::GetColorU32(ImGuiCol_Text), width, TextBlock::kMaxRows));
    ImGui::EndTooltip();
    return;
  }
  // Otherwise the toolkit wraps at the given window x.
  if (wrap_width > 0.0f) ImGui::PushTextWrapPos(wrap_width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (wrap_width > 0.0f) ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

bool begin_menu_popup(const char* id) {
  // The spacing stays for the entries; the margins are taken when the popup
  // begins. The spacing is pushed here and popped by end_menu_popup, so no
  // scoped push can hold it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, kItemSpacing);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kWindowPadding);
  const bool open = ImGui::BeginPopup(id);
  // When the popup is open, only the padding pops and the spacing stays until end_menu_popup. When
  // it is closed, both pop, so end_menu_popup must be called only after this returns true.
  ImGui::PopStyleVar(open ? 1 : 2);
  if (open) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    mark_rect(std::string("menu-") + id, window->Pos,
              ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    // The toolkit closes a menu on a click outside it; Escape closes it too.
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
  }
  return open;
}

void end_menu_popup() {
  // Closes the popup, then pops the spacing that begin_menu_popup left pushed.
  ImGui::EndPopup();
  ImGui::PopStyleVar();
}

// Moves the cursor down by amount; a negative amount moves it up.
void gap(float amount) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + amount); }

void form_label(std::string_view text) { label(text, 13.0f, palette::TEXT_SOFT); }

void sidebar_heading(std::string_view text) {
  // Two pixels of room above and below the heading.
  gap(2.0f);
  label(text, 11.0f, palette::TEXT_DIM, FontFace::SemiBold);
  gap(2.0f);
}

}  // namespace kerno
