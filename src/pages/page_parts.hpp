#pragma once
// Small pieces the pages share: text fields on std::string, links, framed
// cards and columns.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"

namespace kerno {

// A single-line field editing `text` in place with the hint in the muted
// tone; `width` 0 fills the row. `id` is a program text ("##url").
enum class FieldMode : uint8_t { Editable, Masked, ReadOnly };
bool text_field(const char* id, std::string& text, std::string_view hint, float width,
                FieldMode mode = FieldMode::Editable);

// A hyperlink: link colour, pointing hand, underline while hovered. True when clicked.
bool hyperlink(std::string_view text);

// A frame with fill, border, corner radius and margin around what is drawn
// between begin and end, `width` wide (0: the available width). It is laid
// out in the frame it is drawn in (no child window that sizes itself a frame
// late); the frame is painted behind the content once its height is known.
// Frames do not nest.
struct CardLook {
  ImU32 fill;
  ImU32 border;  // 0: none
  float rounding;
  float margin;
  float border_size = 1.0f;
  float width = 0.0f;
};
void begin_framed_card(const CardLook& look);
// The frame alone, for a card whose content is painted at fixed places.
void paint_card_frame(ImDrawList* painter, ImVec2 min, ImVec2 max, const CardLook& look);
void end_framed_card();
template <class Draw>
void framed_card(const CardLook& look, Draw&& draw);

// A column at most `width` wide, centred in the available width, or at the
// cursor: what is drawn until end_column sees that width as the available width.
void begin_centred_column(float width);
void begin_column(float width);
void end_column();

// What `draw` lays out, in a centred column at most `width` wide.
template <class Draw>
void centred_area(float width, Draw&& draw) {
  begin_centred_column(width);
  draw();
  end_column();
}

// What floats over the pages' bottom-right corner in this frame (the mini
// player), in screen coordinates; set by the layer that lays the pages out
// before they draw, and taken away after. A vertical scroll area calls
// room_under_page_cover at the end of its content: when the cover lies over
// it and its content reaches under the cover, it ends with as much room as
// the cover takes, so that all of its content scrolls clear of it.
void set_page_cover(std::optional<ImRect> cover);
void room_under_page_cover();

// Rounded to 1/32 px, as layout positions are kept.
inline float round_to_32th(float value) { return std::round(value * 32.0f) / 32.0f; }

template <class Draw>
void framed_card(const CardLook& look, Draw&& draw) {
  begin_framed_card(look);
  draw();
  end_framed_card();
}

}  // namespace kerno
