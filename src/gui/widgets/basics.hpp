#pragma once
// The building blocks every page shares: what a widget reports, laid-out
// text blocks, buttons and plain labels. Widgets are called in the frame in
// which they are drawn, lay themselves out in the current window, and return
// at once what the user did to them in that frame; they keep nothing.
//
// Texts given to these widgets are drawn as they are: never read as a format
// or as part of an ID, so names from a provider are safe here. Widgets that
// sense clicks take their ID from the caller's ID stack plus a fixed name:
// callers PushID per record around rows and cards.
//
// Text that needs shaping (text/clusters.hpp: Indic and other complex scripts,
// Hebrew and Arabic, emoji) is measured and drawn by the theme's shaper
// (theme/shaping.hpp) in the order it is seen; all other text by the toolkit's
// fonts. Every widget here does so for the texts it draws and measures, so
// pages hand them names as stored.

#include <array>
#include <string_view>

#include <imgui.h>

#include "theme/fonts.hpp"
#include "theme/shaping.hpp"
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

// Reserves `size` at the cursor and senses clicks on it under `id`. Shows the
// pointing hand while hovered.
Interaction clickable_area(std::string_view id, ImVec2 size);
// Whether a rectangle of the current window would be drawn this frame.
bool rect_visible(ImVec2 min, ImVec2 max);

// A block of text laid out for the caller to measure and paint.
struct TextBlock {
  struct Row {
    const char* begin = nullptr;  // the row's text
    const char* end = nullptr;
    bool ellipsis = false;  // "…" follows the row
    float x = 0.0f;         // from the block's left edge (rows of right-to-left paragraphs end at its right)
    // The row shaped (its text, with its "…", in reading order); null when
    // the toolkit's font draws it as it is.
    const ShapedLine* shaped = nullptr;
  };
  static constexpr int kMaxRows = 8;
  ImFont* font = nullptr;
  FontFace face = FontFace::Regular;
  float size = 0.0f;
  ImU32 colour = 0;
  ImVec2 extent{};  // width and height of the whole block
  int row_count = 0;
  bool cut = false;  // the text did not fit: its last row ends in "…"
  std::array<Row, kMaxRows> rows{};
};

// Lays `text` out at `size` in `colour`, wrapped at `max_width` (at least 10;
// not a number counts as 10), at most `max_rows` rows (the last one cut ends
// in "…"). With one row allowed it breaks anywhere, not only between words;
// every break falls between grapheme clusters. The block points into `text`,
// which must outlive it, or, for shaped text, into the shaper's lines, which
// live until the next frame: lay out and paint in the same frame.
TextBlock text_label(std::string_view text, float size, ImU32 colour, float max_width, int max_rows,
                     FontFace face = FontFace::Regular);
void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left);
void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImU32 colour);
// One row of a block: its width with its "…", and the row painted with its
// left end at `at`.
float text_row_width(const TextBlock& block, int index);
void paint_text_row(ImDrawList* painter, const TextBlock& block, int index, ImVec2 at, ImU32 colour);
// Each row centred on its own in `width` from `top_left`.
void paint_centred_rows(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, float width);

// Text painted with an anchor point.
enum class Anchor { LeftTop, LeftCentre, CentreCentre, RightCentre };
void paint_text(ImDrawList* painter, ImVec2 at, Anchor anchor, std::string_view text, float size, ImU32 colour,
                FontFace face = FontFace::Regular);
ImVec2 text_size(std::string_view text, float size, FontFace face = FontFace::Regular);

// Extra space below, before the next widget (in addition to the item spacing).
void gap(float amount);

// A plain label laid out at the cursor, on one line or wrapped at the available width.
enum class TextWrap : bool { None, AtWidth };
void label(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Regular,
           TextWrap wrap = TextWrap::None);
// A label centred in the available width; wrapped, each of its rows is
// centred on its own in that width (at least 10 px, as a wrapped label's).
void centred_label(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Regular,
                   TextWrap wrap = TextWrap::None);
// Moves the cursor right so an item `width` wide is centred in the row.
void centre_next(float width);

// Text of any length wrapped at `width` from the cursor, as an item: each
// paragraph of shaped text a block of up to TextBlock::kMaxRows rows, any
// other text wrapped by the toolkit.
void wrapped_paragraphs(std::string_view text, float size, ImU32 colour, float width,
                        FontFace face = FontFace::Regular);

// A busy sign `size` square at the cursor, as an item (see paint_spinner).
void spinner(float size, ImU32 colour);

// Buttons. Their IDs come from their texts (program texts) and the ID stack.
Interaction primary_button(std::string_view text);
Interaction secondary_button(std::string_view text);
// The width of such a button's text at the buttons' size in `face`, with its
// padding (the primary button draws in bold_family(), the secondary Regular).
float button_width(std::string_view text, FontFace face = FontFace::Regular);
// A 32 × 32 button with the icon centred at 15 pt and the tooltip on hover.
Interaction icon_button(std::string_view icon, std::string_view tooltip);
// The same with a drawn line icon of 18 px (its ID comes from the tooltip).
Interaction icon_button(LineIcon icon, std::string_view tooltip);

// The toolkit's check box and radio button with an edge in CONTROL_EDGE, so
// that an unticked box or an unselected choice shows on any card. The label
// is a program text (its ID too). True when clicked. The box and the circle
// are sized to the label's font, which the caller pushed.
bool check_box(const char* text, bool& value);
bool radio_button(const char* text, bool active);
// Where a radio button's label starts, from its left edge, at the current
// font: lines under the label (its hint) are indented by this much.
float radio_label_offset();

// A tooltip with the theme's margins, whatever spacing the page around it
// pushed; `wrap_width` 0 keeps it on one line. It stands below the control
// it belongs to (the last item), or above it where the window ends, so that
// it covers nothing beside the control.
void tooltip(std::string_view text, float wrap_width = 0.0f);
// A menu: the popup `id` opened with ImGui::OpenPopup, with the theme's
// margins and spacing rather than the page's. Escape closes it, as does a
// click outside it (which does nothing else). End it with end_menu_popup()
// when begin_menu_popup returned true.
bool begin_menu_popup(const char* id);
void end_menu_popup();

// The caption above a form field.
void form_label(std::string_view text);
// A heading of the sidebar's groups.
void sidebar_heading(std::string_view text);

}  // namespace kerno
