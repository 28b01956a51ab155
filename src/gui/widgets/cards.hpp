#pragma once
// Larger shared widgets: the empty-list notice, section headers, the
// click-to-copy code box, selectable cards and sidebar entries.

#include <optional>
#include <string_view>

#include "widgets/basics.hpp"

namespace kerno {

void empty_state(std::string_view icon, std::string_view title, std::string_view hint);
// A bold title with an optional link at the right; whether the link was clicked.
bool section_header_row(std::string_view title, std::optional<std::string_view> link);
// A caption above a large code in a field-coloured box; whether it was clicked
// (copying and announcing are the caller's part).
bool copyable_code(std::string_view caption, std::string_view code);
bool choice_card(float width, std::string_view icon, std::string_view title, std::string_view subtitle);
// A card with an icon disc, a count and a label. A label of parts joined by
// " · " that does not fit its row takes a row for each part.
bool stat_card(float width, std::string_view icon, std::string_view count, std::string_view label_text);
bool sidebar_item(std::string_view icon, std::string_view label_text, bool selected,
                  std::optional<std::string_view> badge);

}  // namespace kerno
