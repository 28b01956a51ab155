#pragma once
// The widgets every page shares. They keep nothing and return what the user
// did in this frame. Texts are drawn as they are (never a format or an ID:
// callers PushID per record) and laid out by typeset/, shaped where needed,
// so pages hand them names as stored.

#include <string_view>

#include <imgui.h>

#include "typeset/fonts.hpp"
#include "typeset/text_block.hpp"
#include "widgets/painting.hpp"

namespace kerno {

// What the user did to a widget in this frame.
struct Interaction {
  ImVec2 min{}, max{};
  bool visible = false;  // false: clipped or hidden, nothing was drawn
  bool hovered = false;
  bool held = false;
  bool clicked = false;  // primary click, or keyboard activation
  bool double_clicked = false;
  bool secondary_clicked = false;

  ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

Interaction clickable_area(std::string_view id, ImVec2 size);
bool rect_visible(ImVec2 min, ImVec2 max);

// A block of `text` in `colour` (typeset/text_block.hpp's lay_out_text).
TextBlock text_label(std::string_view text, float size, ImU32 colour, float max_width, int max_rows,
                     FontFace face = FontFace::Regular);
void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left);
// Nothing painted outside its place [place_min, place_max]: a label never
// runs over what lies beside it.
void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImVec2 place_min, ImVec2 place_max);
// Each row centred on its own in `width` from `top_left`.
void paint_centred_rows(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, float width);

enum class Anchor { LeftTop, LeftCentre, CentreCentre, RightCentre };
// Nothing of it painted outside `place` (min x, min y, max x, max y) when given: text a provider fills (a poster's
// initials) stays on what it names.
void paint_text(ImDrawList* painter, ImVec2 at, Anchor anchor, std::string_view text, float size, ImU32 colour,
                FontFace face = FontFace::Regular, const ImVec4* place = nullptr);
ImVec2 text_size(std::string_view text, float size, FontFace face = FontFace::Regular);

void gap(float amount);

// Wrapped at the available width, a label keeps at most `max_rows` rows
// (row_limit::kTitle where it names something), the last cut with "…".
enum class TextWrap : bool { None, AtWidth };
void label(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Regular,
           TextWrap wrap = TextWrap::None, int max_rows = row_limit::kScreen);
// One row in the available width, ending in "…" when cut; the whole text
// then shows under the pointer.
void line_label(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Regular);
// Wrapped, each row is centred on its own in the available width.
void centred_label(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Regular,
                   TextWrap wrap = TextWrap::None, int max_rows = row_limit::kScreen);
void centre_next(float width);

// Text of any length, its line breaks kept, wrapped at `width` in one block.
void wrapped_paragraphs(std::string_view text, float size, ImU32 colour, float width, FontFace face = FontFace::Regular,
                        int max_rows = row_limit::kScreen);

void spinner(float size, ImU32 colour);

// Buttons. Their IDs come from their texts (program texts) and the ID stack.
Interaction primary_button(std::string_view text);
Interaction secondary_button(std::string_view text);
// The primary button draws in bold_family(), the secondary in Regular.
float button_width(std::string_view text, FontFace face = FontFace::Regular);
Interaction icon_button(std::string_view icon, std::string_view tooltip);
// Its ID comes from the tooltip.
Interaction icon_button(LineIcon icon, std::string_view tooltip);

// With an edge, so an unticked box shows on any card; sized to the pushed font.
bool check_box(const char* text, bool& value);
bool radio_button(const char* text, bool active);
float radio_label_offset();

// Below the last item (above it where the window ends), so it covers nothing
// beside it; at most `width` wide (the display's width at most) and
// row_limit::kTooltipShare of its height, the last row that fits ending in "…".
inline constexpr float kTooltipWidth = 420.0f;
void tooltip(std::string_view text, float width = kTooltipWidth);
// The popup `id` with the theme's spacing, closed by Escape too; end it with
// end_menu_popup() when this returned true.
bool begin_menu_popup(const char* id);
void end_menu_popup();

void form_label(std::string_view text);
void sidebar_heading(std::string_view text);

}  // namespace kerno
