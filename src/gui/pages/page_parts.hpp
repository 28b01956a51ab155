#pragma once
// Small pieces the pages share.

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

// `width` 0 fills the row. `id` is a program text ("##url").
enum class FieldMode : uint8_t { Editable, Masked, ReadOnly };
bool text_field(const char* id, std::string& text, std::string_view hint, float width,
                FieldMode mode = FieldMode::Editable);

// True when clicked.
bool hyperlink(std::string_view text);

// `width` 0: the available width. Laid out in the frame it is drawn in (no
// child window that sizes itself a frame late); painted behind the content
// once its height is known. Frames do not nest.
struct CardLook {
  ImU32 fill;
  ImU32 border;  // 0: none
  float rounding;
  float margin;
  float border_size = 1.0f;
  float width = 0.0f;
};
void begin_framed_card(const CardLook& look);
// For a card whose content is painted at fixed places.
void paint_card_frame(ImDrawList* painter, ImVec2 min, ImVec2 max, const CardLook& look);
void end_framed_card();
template <class Draw>
void framed_card(const CardLook& look, Draw&& draw);

// What is drawn until end_column sees `width` as the available width.
void begin_centred_column(float width);
void begin_column(float width);
void end_column();

template <class Draw>
void centred_area(float width, Draw&& draw) {
  begin_centred_column(width);
  draw();
  end_column();
}

// The mini player's rectangle over the pages, in screen coordinates, set
// before the pages draw. A scroll area whose content reaches under it ends
// with room_under_page_cover, so all of its content scrolls clear of it.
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
