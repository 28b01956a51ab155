/*
 * Small drawing helpers for the browse pages. One wraps content in a framed card and passes the
 * card's inner width to a callback. Another places a laid-out text block as a single ImGui item.
 * The last builds numbered test marks only when marks are wanted.
 */
#include "pages/browse_widgets.hpp"

#include <algorithm>
#include <string>

#include "pages/page_parts.hpp"
#include "theme/palette.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

void page_card(const std::function<void(float content_width)>& draw) {
  constexpr float kMargin = 20.0f;
  framed_card(CardLook{palette::SURFACE, palette::BORDER, 14.0f, kMargin},
              [&] { draw(ImGui::GetContentRegionAvail().x); });
}

void text_block_item(const TextBlock& block) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The placeholder is at least 1×1, so an empty block still counts as an item. Painting is
  // skipped while the item is clipped out of view.
  ImGui::Dummy(ImVec2(std::max(block.extent.x, 1.0f), std::max(block.extent.y, 1.0f)));
  if (ImGui::IsItemVisible()) paint_text_block(ImGui::GetWindowDrawList(), block, at);
}

void wrapped_text(std::string_view text, float size, ImU32 colour, float width, int max_rows, FontFace face) {
  text_block_item(text_label(text, size, colour, width, max_rows, face));
}

void mark_numbered(std::string_view prefix, size_t number) {
  if (!marks_wanted()) return;
  mark_item(std::string(prefix) + std::to_string(number));
}

}  // namespace kerno
