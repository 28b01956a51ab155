#pragma once
// Small drawing pieces the pages share: framed cards, laid-out text as an
// item, numbered test marks. Texts are drawn as they are, never as formats or
// IDs.

#include <cstddef>
#include <functional>
#include <string_view>

#include <imgui.h>

#include "widgets/basics.hpp"

namespace kerno {

// A card as wide as the available width: fill (21,29,69), a 1 px border
// (41,51,106), corner radius 14 and a 20 px margin inside. `draw` lays out the
// content and gets the content width.
void page_card(const std::function<void(float content_width)>& draw);

// A laid-out text block placed at the cursor as an item.
void text_block_item(const TextBlock& block);
// Text wrapped at `width`, at most `max_rows` rows (the last cut with "…").
void wrapped_text(std::string_view text, float size, ImU32 colour, float width, int max_rows = TextBlock::kMaxRows,
                  FontFace face = FontFace::Regular);

// Marks the last item for tests as "{prefix}{number}"; builds the name only
// when a mark goes anywhere (the test report, a headless test's observer).
void mark_numbered(std::string_view prefix, size_t number);

}  // namespace kerno
