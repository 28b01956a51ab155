/*
 * Shared page helpers: a styled text field, a hyperlink, extra scroll room under an overlay
 * rectangle, and regions that narrow the window's content width. begin_framed_card,
 * begin_centred_column and begin_column narrow the current window's content and work rects and
 * push what they changed onto one shared stack. end_framed_card and end_column pop the top entry
 * and restore it, so each begin must be closed by its own end, in reverse order and in the same
 * window. A card draws its content on draw-list channel 1 and paints its frame on channel 0 once
 * its height is known.
 */
#include "pages/page_parts.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/text_input.hpp"

namespace kerno {

// Width 0 or less passes -FLT_MIN, which ImGui takes as stretching the field to the right edge of
// the content region.
bool text_field(const char* id, std::string& text, std::string_view hint, float width, FieldMode mode) {
  StyleVars vars;
  vars.set(ImGuiStyleVar_FramePadding, ImVec2(10.0f, 8.0f)).set(ImGuiStyleVar_FrameRounding, 8.0f);
  StyleColors colours;
  colours.set(ImGuiCol_TextDisabled, palette::TEXT_DIM).set(ImGuiCol_FrameBg, palette::FIELD);
  push_font(FontFace::Regular, kBodySize);
  ImGui::SetNextItemWidth(width > 0.0f ? width : -FLT_MIN);
  // Copied because a string_view need not end in a null, and text_input takes a C string.
  const std::string hint_text(hint);
  const ImGuiInputTextFlags flags = mode == FieldMode::Masked     ? ImGuiInputTextFlags_Password
                                    : mode == FieldMode::ReadOnly ? ImGuiInputTextFlags_ReadOnly
                                                                  : ImGuiInputTextFlags_None;
  const bool changed = text_input(id, text, flags, hint_text.c_str());
  pop_font();
  return changed;
}

namespace {

// Screen-space rectangle set by set_page_cover; while empty, room_under_page_cover adds nothing.
std::optional<ImRect> page_cover;

}  // namespace

void set_page_cover(std::optional<ImRect> cover) { page_cover = cover; }

// Adds empty height equal to the part of the visible inner rect from the cover's top down. For
// example, with inner rect y 100..700 and cover top 620, 80 px are added; a cover starting above
// the window gives the whole visible height.
void room_under_page_cover() {
  if (!page_cover) return;
  const ImGuiWindow* area = ImGui::GetCurrentWindow();
  const ImRect shown = area->InnerRect;
  // Edges that meet are beside each other.
  if (shown.Max.x <= page_cover->Min.x + 0.5f || shown.Min.x >= page_cover->Max.x - 0.5f) return;
  const float covered = shown.Max.y - std::max(page_cover->Min.y, shown.Min.y);
  if (covered <= 0.0f) return;
  // Where the content would end on screen at scroll zero; if that is already above the cover, the
  // content never reaches under it.
  const float content_end = area->DC.CursorMaxPos.y + area->Scroll.y;
  if (content_end <= page_cover->Min.y) return;
  ImGui::Dummy(ImVec2(0.0f, covered));
}

bool hyperlink(std::string_view text) {
  const ImVec2 size = text_size(text, kBodySize);
  Interaction area = clickable_area(text, size);
  if (area.visible) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    paint_text(painter, area.min, Anchor::LeftTop, text, kBodySize, palette::ACCENT_SOFT);
    if (area.hovered)
      painter->AddLine(ImVec2(area.min.x, area.max.y - 1.0f), ImVec2(area.max.x, area.max.y - 1.0f),
                       palette::ACCENT_SOFT, 1.0f);
  }
  return area.clicked;
}

namespace {

// What begin_framed_card and begin_centred_column change, to put back.
struct OpenRegion {
  // Card: outer top-left before the margin; column: cursor before the indent.
  ImVec2 start;
  float width = 0.0f;
  // Right edges before narrowing, put back by widen.
  float saved_content_max = 0.0f;
  float saved_work_max = 0.0f;
  CardLook look{};
};
// One stack for cards and columns; each end pops whatever entry is on top.
ImVector<OpenRegion>& open_regions() {
  static ImVector<OpenRegion> regions;
  return regions;
}

// Narrows the window's content region to [left, right] for what follows.
OpenRegion narrow(float left, float width) {
  // Only the right edge moves; callers move the cursor to the left edge themselves.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  OpenRegion region;
  region.start = ImGui::GetCursorScreenPos();
  region.width = width;
  region.saved_content_max = window->ContentRegionRect.Max.x;
  region.saved_work_max = window->WorkRect.Max.x;
  window->ContentRegionRect.Max.x = left + width;
  window->WorkRect.Max.x = left + width;
  return region;
}

void widen(const OpenRegion& region) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->ContentRegionRect.Max.x = region.saved_content_max;
  window->WorkRect.Max.x = region.saved_work_max;
}

}  // namespace

void begin_framed_card(const CardLook& look) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float available = ImGui::GetContentRegionAvail().x;
  // Example: available 600, look.width 480, margin 20 gives a 480 px card with content from
  // start.x+20 to start.x+460.
  const float width = look.width > 0.0f ? std::min(look.width, available) : available;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // Content goes to channel 1 now; the frame goes to channel 0 later, so it lands behind.
  painter->ChannelsSplit(2);
  painter->ChannelsSetCurrent(1);
  OpenRegion region = narrow(start.x + look.margin, width - 2.0f * look.margin);
  // narrow stored the inner position and width; the frame needs the outer ones.
  region.start = start;
  region.width = width;
  region.look = look;
  open_regions().push_back(region);
  ImGui::SetCursorScreenPos(ImVec2(start.x + look.margin, start.y + look.margin));
  ImGui::BeginGroup();
}

void paint_card_frame(ImDrawList* painter, ImVec2 min, ImVec2 max, const CardLook& look) {
  painter->AddRectFilled(min, max, look.fill, look.rounding);
  // As the toolkit draws a window's border: a 1 px line on the card's own
  // outer pixels, not straddling two of them.
  if (look.border) painter->AddRect(min, max, look.border, look.rounding, 0, look.border_size);
}

void end_framed_card() {
  ImGui::EndGroup();
  // Bottom of the content group; the frame reaches one margin below it.
  const float bottom = ImGui::GetItemRectMax().y;
  const OpenRegion region = open_regions().back();
  open_regions().pop_back();
  widen(region);
  const CardLook& look = region.look;
  const ImVec2 min = region.start;
  const ImVec2 max(min.x + region.width, bottom + look.margin);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->ChannelsSetCurrent(0);
  paint_card_frame(painter, min, max, look);
  painter->ChannelsMerge();
  // A dummy of the full card size moves layout past the card, margins included.
  ImGui::SetCursorScreenPos(min);
  ImGui::Dummy(ImVec2(max.x - min.x, max.y - min.y));
}

namespace {

void begin_column_at(float indent, float width) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float left = at.x + indent;
  OpenRegion region = narrow(left, width);
  open_regions().push_back(region);
  ImGui::SetCursorScreenPos(ImVec2(left, at.y));
  ImGui::BeginGroup();
}

}  // namespace

void begin_centred_column(float width) {
  const float available = ImGui::GetContentRegionAvail().x;
  const float shown = std::min(width, available);
  // Example: available 800, width 480 gives indent 160; a width wider than the space gives indent
  // 0.
  begin_column_at(std::round(std::max(0.0f, (available - shown) * 0.5f)), shown);
}

void begin_column(float width) { begin_column_at(0.0f, std::min(width, ImGui::GetContentRegionAvail().x)); }

void end_column() {
  ImGui::EndGroup();
  const OpenRegion region = open_regions().back();
  open_regions().pop_back();
  widen(region);
}

}  // namespace kerno
