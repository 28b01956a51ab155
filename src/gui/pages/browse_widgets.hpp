#pragma once
// Texts are drawn as they are, never as formats or IDs.

#include <cstddef>
#include <functional>
#include <string_view>

#include <imgui.h>

#include "widgets/basics.hpp"

namespace kerno {

// Fill (21,29,69), 1 px border (41,51,106), corner radius 14 and a 20 px
// margin inside. `draw` gets the content width.
void page_card(const std::function<void(float content_width)>& draw);

void text_block_item(const TextBlock& block);
// At most `max_rows` rows, the last cut with "…".
void wrapped_text(std::string_view text, float size, ImU32 colour, float width, int max_rows = row_limit::kScreen,
                  FontFace face = FontFace::Regular);

// "{prefix}{number}"; the name is built only when a mark goes anywhere (the
// test report, a headless test's observer).
void mark_numbered(std::string_view prefix, size_t number);

}  // namespace kerno
