#pragma once
// Larger shared widgets: the empty-list notice, section headers, the
// click-to-copy code box, selectable cards and sidebar entries.

#include <optional>
#include <string_view>

#include "widgets/basics.hpp"

namespace kerno {

// The notice of an empty list or page, centred in the area.
void empty_state(std::string_view icon, std::string_view title, std::string_view hint);
// A bold title with an optional link at the right; whether the link was clicked.
bool section_header_row(std::string_view title, std::optional<std::string_view> link);
// A caption above a large code in a field-coloured box; whether it was clicked
// (copying and announcing are the caller's part).
bool copyable_code(std::string_view caption, std::string_view code);
// A card with an icon square, a title and a three-row subtitle.
bool choice_card(float width, std::string_view icon, std::string_view title, std::string_view subtitle);
// A card with an icon disc, a count and a label. A label of parts joined by
// " · " that does not fit its row takes a row for each part.
bool stat_card(float width, std::string_view icon, std::string_view count, std::string_view label_text);
// An entry of the sidebar: icon, label, selected state and an optional badge.
bool sidebar_item(std::string_view icon, std::string_view label_text, bool selected,
                  std::optional<std::string_view> badge);

}  // namespace kerno
