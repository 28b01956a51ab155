#pragma once
// Painting helpers: they paint on a given painter and sense nothing.

#include <cstdint>
#include <span>

#include <imgui.h>

namespace kerno {

// A bar whose colour runs from `left` to `right`, with rounded ends of
// radius round(min(width / 2, height / 2, max_radius)).
void paint_gradient_bar(ImDrawList* painter, ImVec2 min, ImVec2 max, float max_radius, ImU32 left, ImU32 right);
void paint_status_dot(ImDrawList* painter, float cx, float cy, ImU32 colour);
// A QR code centred on a white card filling the rectangle, with a quiet zone
// of two modules; `modules` holds size × size bytes row by row, nonzero dark
// (a shorter list paints only what it holds).
void paint_qr_code(ImDrawList* painter, ImVec2 min, ImVec2 max, int size, std::span<const std::uint8_t> modules);
enum class LineIcon : uint8_t { Pencil, Bin };
void paint_line_icon(ImDrawList* painter, LineIcon icon, ImVec2 centre, float size, ImU32 colour);
// A busy sign: an arc `size` across around `centre`, turning with the
// toolkit's clock (whoever shows it asks for the frames that turn it).
void paint_spinner(ImDrawList* painter, ImVec2 centre, float size, ImU32 colour, float thickness = 2.0f);
enum class StarFill : uint8_t { Outline, Filled };
void paint_star(ImDrawList* painter, ImVec2 centre, float radius, StarFill fill, ImU32 colour);

}  // namespace kerno
