/*
 * Draws the larger shared widgets with ImGui's window draw list. Each one claims its box through
 * clickable_area, returns early when that box is not visible, then paints shapes and text at fixed
 * offsets from the box's top-left corner and reports the frame's click. The cards share paint_card
 * for their fill and outline. Nothing is kept between frames. Most widgets use a fixed ID string,
 * so a window that draws several of one kind needs a PushID per record; sidebar_item instead takes
 * its ID from its label.
 */
#include "widgets/cards.hpp"

#include <algorithm>
#include <string>

#include <imgui_internal.h>

#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"

namespace kerno {
namespace {

// Hovered cards get the raised fill and an accent outline `hover_outline` thick; other cards get
// the plain fill and a 1-pixel border.
void paint_card(ImDrawList* painter, const Interaction& area, float radius, bool hovered, float hover_outline) {
  painter->AddRectFilled(area.min, area.max, hovered ? palette::SURFACE_RAISED : palette::SURFACE, radius);
  const float stroke = hovered ? hover_outline : 1.0f;
  // The outline is drawn half its stroke inside the edge so the whole stroke falls within the box,
  // e.g. a 1.5 stroke sits 0.75 in from each side.
  const float inset = stroke / 2.0f;
  painter->AddRect(ImVec2(area.min.x + inset, area.min.y + inset), ImVec2(area.max.x - inset, area.max.y - inset),
                   hovered ? palette::ACCENT : palette::BORDER, radius, 0, stroke);
}

}  // namespace

void empty_state(std::string_view icon, std::string_view title, std::string_view hint) {
  // Pushes the notice down by 18% of the height left, never less than 30; e.g. 400 pixels left
  // gives a 72-pixel gap.
  gap(std::max(ImGui::GetContentRegionAvail().y * 0.18f, 30.0f));
  centred_label(icon, 44.0f, palette::TEXT_DIM, FontFace::Regular, TextWrap::AtWidth);
  gap(10.0f);
  centred_label(title, 19.0f, palette::TEXT, FontFace::SemiBold, TextWrap::AtWidth, row_limit::kTitle);
  gap(2.0f);
  centred_label(hint, 14.0f, palette::TEXT_MUTED, FontFace::Regular, TextWrap::AtWidth);
}

bool section_header_row(std::string_view title, std::optional<std::string_view> link) {
  // The row's origin and right edge are taken before the title moves the cursor, so the link can
  // be put back on the title's row afterwards.
  const float top = ImGui::GetCursorPosY();
  const float left = ImGui::GetCursorPosX();
  const float right = left + ImGui::GetContentRegionAvail().x;
  label(title, 17.0f, palette::TEXT, FontFace::SemiBold);
  const float bottom = ImGui::GetCursorPosY();
  bool clicked = false;
  if (link) {
    std::string text(*link);
    text += "  \xE2\x80\xBA";
    const ImVec2 size = text_size(text, 13.0f);
    // Right-aligns the link and centres it against the title's 17-pixel size; e.g. a link 13 high
    // starts 2 below the row's top.
    ImGui::SetCursorPos(ImVec2(right - size.x, top + (17.0f - size.y) / 2.0f));
    Interaction area = clickable_area("section-link", size);
    if (area.visible)
      paint_text(ImGui::GetWindowDrawList(), area.min, Anchor::LeftTop, text, 13.0f,
                 area.hovered ? palette::TEXT : palette::TEXT_MUTED);
    clicked = area.clicked;
    // clickable_area moved the cursor past the link, so it is returned to the row's left under the
    // title; the following gap then starts below the title.
    ImGui::SetCursorPos(ImVec2(left, bottom));
  }
  gap(6.0f);
  return clicked;
}

bool copyable_code(std::string_view caption, std::string_view code) {
  const ImVec2 caption_size = text_size(caption, 11.0f, FontFace::SemiBold);
  const ImVec2 code_size = text_size(code, 26.0f, FontFace::SemiBold);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // The box is the wider text plus 16 on each side, and both texts with the item spacing between
  // them plus 8 above and below.
  const ImVec2 size(std::max(caption_size.x, code_size.x) + 32.0f, caption_size.y + spacing + code_size.y + 16.0f);
  Interaction area = clickable_area("copyable-code", size);
  // A clipped box paints nothing and returns whatever click clickable_area reported.
  if (!area.visible) return area.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(area.min, area.max, palette::FIELD, 10.0f);
  painter->AddRect(area.min, area.max, palette::BORDER, 10.0f, 0, 1.0f);
  paint_text(painter, ImVec2(area.min.x + 16.0f, area.min.y + 8.0f), Anchor::LeftTop, caption, 11.0f,
             palette::TEXT_DIM, FontFace::SemiBold);
  paint_text(painter, ImVec2(area.min.x + 16.0f, area.min.y + 8.0f + caption_size.y + spacing), Anchor::LeftTop,
             code, 26.0f, palette::ACCENT_SOFT, FontFace::SemiBold);
  // ImGuiHoveredFlags_ForTooltip makes the hint wait for ImGui's tooltip delay instead of showing
  // at once.
  if (area.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) tooltip("Click to copy");
  return area.clicked;
}

bool choice_card(float width, std::string_view icon, std::string_view title, std::string_view subtitle) {
  // A fixed 168 high: the icon square sits at 20,20, the title at 78, and the subtitle from 104,
  // wrapped at the width less 20 on each side.
  Interaction area = clickable_area("choice-card", ImVec2(width, 168.0f));
  if (!area.visible) return area.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  paint_card(painter, area, 16.0f, area.hovered, 1.5f);
  const ImVec2 square(area.min.x + 20.0f, area.min.y + 20.0f);
  painter->AddRectFilled(square, ImVec2(square.x + 42.0f, square.y + 42.0f), palette::ACCENT_TINT, 11.0f);
  paint_text(painter, ImVec2(square.x + 21.0f, square.y + 21.0f), Anchor::CentreCentre, icon, 19.0f,
             palette::ACCENT_SOFT);
  paint_text(painter, ImVec2(area.min.x + 20.0f, area.min.y + 78.0f), Anchor::LeftTop, title, 16.5f, palette::TEXT);
  const TextBlock block = text_label(subtitle, 13.0f, palette::TEXT_MUTED, width - 40.0f, row_limit::kCardText);
  paint_text_block(painter, block, ImVec2(area.min.x + 20.0f, area.min.y + 104.0f));
  return area.clicked;
}

bool stat_card(float width, std::string_view icon, std::string_view count, std::string_view label_text) {
  Interaction area = clickable_area("stat-card", ImVec2(width, 92.0f));
  if (!area.visible) return area.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  paint_card(painter, area, 14.0f, area.hovered, 1.0f);
  const float cy = area.centre().y;
  painter->AddCircleFilled(ImVec2(area.min.x + 42.0f, cy), 22.0f, palette::ACCENT_TINT);
  paint_text(painter, ImVec2(area.min.x + 42.0f, cy), Anchor::CentreCentre, icon, 18.0f, palette::ACCENT_SOFT);
  // The label starts at 78, so a width of 100 less than the card leaves 22 on the right.
  const float label_width = width - 100.0f;
  TextBlock block = text_label(label_text, 13.0f, palette::TEXT_MUTED, label_width, row_limit::kLine);
  float rise = 0.0f;
  std::string rows;  // the block's text when it takes a row per part
  // Only a label that was cut on its single row and holds the separator is relaid, with each
  // separator (four bytes with its spaces) replaced by a line break and up to row_limit::kCardText
  // rows.
  if (block.cut && label_text.find(" \xC2\xB7 ") != std::string_view::npos) {
    rows = label_text;
    // Each search resumes just past the line break that replaced the previous match.
    for (size_t at = rows.find(" \xC2\xB7 "); at != std::string::npos; at = rows.find(" \xC2\xB7 ", at + 1))
      rows.replace(at, 4, "\n");
    block = text_label(rows, 13.0f, palette::TEXT_MUTED, label_width, row_limit::kCardText);
    // `rise` is half of what the block adds beyond one row ("Ag" measures a row), so count and
    // label move up together and stay centred; e.g. a block 54 high against a row of 18 rises 18.
    rise = (block.extent.y - text_size("Ag", 13.0f).y) * 0.5f;
  }
  // The count sits 12 above the card's middle and the label starts 6 below it, both lifted by
  // `rise`.
  paint_text(painter, ImVec2(area.min.x + 78.0f, cy - 12.0f - rise), Anchor::LeftCentre, count, 25.0f, palette::TEXT);
  paint_text_block(painter, block, ImVec2(area.min.x + 78.0f, cy + 6.0f - rise));
  return area.clicked;
}

bool sidebar_item(std::string_view icon, std::string_view label_text, bool selected,
                  std::optional<std::string_view> badge) {
  // The ID is the label text, so two entries with the same label in one ID scope need their own
  // PushID.
  Interaction area = clickable_area(label_text, ImVec2(ImGui::GetContentRegionAvail().x, 38.0f));
  if (!area.visible) return area.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  ImU32 colour = palette::TEXT_MUTED;
  // Selection takes precedence over hover: a tint plus a 3-wide accent bar from 10 to 28, centred
  // in the 38-pixel row.
  if (selected) {
    painter->AddRectFilled(area.min, area.max, palette::ACCENT_TINT, 9.0f);
    painter->AddRectFilled(ImVec2(area.min.x, area.min.y + 10.0f), ImVec2(area.min.x + 3.0f, area.min.y + 28.0f),
                           palette::ACCENT, 2.0f);
    colour = palette::TEXT;
  } else if (area.hovered) {
    painter->AddRectFilled(area.min, area.max, palette::SURFACE, 9.0f);
    colour = palette::TEXT_SOFT;
  }
  const float cy = area.centre().y;
  paint_text(painter, ImVec2(area.min.x + 14.0f, cy), Anchor::LeftCentre, icon, 15.0f, colour);
  paint_text(painter, ImVec2(area.min.x + 42.0f, cy), Anchor::LeftCentre, label_text, 14.5f, colour);
  // The badge is right-aligned 12 pixels in from the row's right edge.
  if (badge) paint_text(painter, ImVec2(area.max.x - 12.0f, cy), Anchor::RightCentre, *badge, 12.0f, palette::TEXT_DIM);
  return area.clicked;
}

}  // namespace kerno
