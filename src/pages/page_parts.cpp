/*
 * Shared drawing helpers for pages. A card paints its background behind content whose height is
 * only known after drawing, using a two-channel draw-list splitter. Text blocks are placed as
 * layout items and painted only when visible. Numbered test marks are built only while a test
 * report is active, and a spinner draws an arc that turns with time.
 */
#include "pages/page_parts.hpp"

#include <algorithm>
#include <string>

#include "theme/palette.hpp"
#include "util/test_report.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

void page_card(const std::function<void(float content_width)>& draw) {
  constexpr float kMargin = 20.0f;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The width is at least 41 px, so the content width handed to `draw` is never below 1 px; with
  // 300 px available, `draw` gets 260.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 2.0f * kMargin + 1.0f);

  // The content goes on the upper channel so the card's fill, painted once
  // its height is known, lies under it.
  ImDrawListSplitter splitter;
  splitter.Split(painter, 2);
  splitter.SetCurrentChannel(painter, 1);
  ImGui::SetCursorScreenPos(ImVec2(start.x + kMargin, start.y + kMargin));
  ImGui::BeginGroup();
  draw(width - 2.0f * kMargin);
  ImGui::EndGroup();
  // The bottom edge is the content group's bottom plus the margin, and the right edge spans the
  // full card width, whatever width the content used.
  const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + kMargin);
  splitter.SetCurrentChannel(painter, 0);
  painter->AddRectFilled(start, end, palette::SURFACE, 14.0f);
  painter->AddRect(start, end, palette::BORDER, 14.0f, 0, 1.0f);
  splitter.Merge(painter);

  // The cursor goes back to the card's corner and a dummy covering the whole card is placed, so
  // the layout moves past it and the next item starts below it.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(end.x - start.x, end.y - start.y));
}

void text_block_item(const TextBlock& block) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The 1 px minimum keeps an empty block a real item with a rectangle, so the visibility test and
  // layout still work.
  ImGui::Dummy(ImVec2(std::max(block.extent.x, 1.0f), std::max(block.extent.y, 1.0f)));
  if (ImGui::IsItemVisible()) paint_text_block(ImGui::GetWindowDrawList(), block, at);
}

void wrapped_text(std::string_view text, float size, ImU32 colour, float width, int max_rows, FontFace face) {
  text_block_item(text_label(text, size, colour, width, max_rows, face));
}

void mark_numbered(std::string_view prefix, size_t number) {
  if (!test_report::active()) return;
  mark_item(std::string(prefix) + std::to_string(number));
}

void spinner(float size, ImU32 colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  // Leaving 1.5 px inside the box keeps the 2 px stroke within it; a size of 20 gives a radius of
  // 8.5.
  const float radius = size / 2.0f - 1.5f;
  const ImVec2 centre(at.x + size / 2.0f, at.y + size / 2.0f);
  // The arc starts at an angle that grows 6 radians per second and spans 4.2 radians, drawn with
  // 24 segments.
  const float turn = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PathArcTo(centre, radius, turn, turn + 4.2f, 24);
  painter->PathStroke(colour, 0, 2.0f);
}

}  // namespace kerno
