/*
 * Turns shapes and colours into draw commands on the ImDrawList the caller passes in: a rounded
 * two-colour bar, a dot, a QR code on a white card, two stroked icons, a five-pointed star and a
 * turning arc. The functions keep no state of their own. The spinner is the exception to fixed
 * output, since it reads the toolkit's clock. Coordinates are screen pixels with y growing
 * downwards.
 */
#include "widgets/painting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "theme/palette.hpp"

namespace kerno {

void paint_gradient_bar(ImDrawList* painter, ImVec2 min, ImVec2 max, float max_radius, ImU32 left, ImU32 right) {
  const float width = max.x - min.x;
  const float height = max.y - min.y;
  // Example: a 200 × 12 bar with max_radius 20 gets min(100, 6, 20) = 6. A NaN size gives a NaN
  // radius, which the next line turns into 0.
  float radius = std::round(std::min({width / 2.0f, height / 2.0f, max_radius}));
  radius = std::isnan(radius) ? 0.0f : std::clamp(radius, 0.0f, 255.0f);
  const float cx = (min.x + max.x) * 0.5f;
  // The two halves are drawn first in plain colours with the rounded corners. The gradient is then
  // laid over the straight middle from x0 to x1 (6 to 194 for a bar from 0 to 200 with radius 6),
  // so the rounded ends keep the end colours.
  painter->AddRectFilled(min, ImVec2(cx, max.y), left, radius);
  painter->AddRectFilled(ImVec2(cx, min.y), max, right, radius);
  const float x0 = min.x + radius;
  const float x1 = max.x - radius;
  // When the bar is no wider than twice the radius, there is no straight middle and only the two
  // plain halves show.
  if (x1 > x0) painter->AddRectFilledMultiColor(ImVec2(x0, min.y), ImVec2(x1, max.y), left, right, right, left);
}

void paint_status_dot(ImDrawList* painter, float cx, float cy, ImU32 colour) {
  painter->AddCircleFilled(ImVec2(cx, cy), 3.5f, colour);
}

void paint_qr_code(ImDrawList* painter, ImVec2 min, ImVec2 max, int size, std::span<const std::uint8_t> modules) {
  // The card is drawn even when size is not positive.
  painter->AddRectFilled(min, max, palette::WHITE, 10.0f);
  if (size <= 0) return;
  const float width = max.x - min.x;
  // Example: width 250 and size 25 give floor(250 / 29) = 8 px modules, so the code spans 200 px
  // around the centre.
  const float module = std::max(1.0f, std::floor(width / static_cast<float>(size + 4)));
  const float x0 = std::round((min.x + max.x) * 0.5f - static_cast<float>(size) * module / 2.0f);
  const float y0 = std::round((min.y + max.y) * 0.5f - static_cast<float>(size) * module / 2.0f);
  const size_t count = std::min(modules.size(), static_cast<size_t>(size) * static_cast<size_t>(size));
  for (size_t i = 0; i < count; ++i) {
    if (!modules[i]) continue;
    // Module i lies in row i / size and column i % size; with size 25, i = 27 is row 1, column 2.
    const float r = static_cast<float>(i / static_cast<size_t>(size));
    const float c = static_cast<float>(i % static_cast<size_t>(size));
    painter->AddRectFilled(ImVec2(x0 + c * module, y0 + r * module), ImVec2(x0 + (c + 1) * module, y0 + (r + 1) * module),
                           IM_COL32(0, 0, 0, 255));
  }
}

void paint_line_icon(ImDrawList* painter, LineIcon icon, ImVec2 centre, float size, ImU32 colour) {
  // Drawn on a grid of 16 units; a unit is size / 16 px.
  const float unit = size / 16.0f;
  // The stroke never gets thinner than 1.5 px: a 16 px icon gets 1.6 px, and an 8 px one gets 1.5
  // px instead of 0.8.
  const float stroke = std::max(1.5f, 1.6f * unit);
  auto at = [&](float x, float y) { return ImVec2(centre.x + x * unit, centre.y + y * unit); };
  switch (icon) {
    case LineIcon::Pencil: {
      // From the tip at the lower left up to the end at the upper right, 5 units wide.
      const std::array<ImVec2, 5> outline = {at(-7.0f, 7.0f), at(-6.2f, 2.2f), at(3.6f, -7.6f), at(7.6f, -3.6f),
                                             at(-2.2f, 6.2f)};
      painter->AddPolyline(outline.data(), static_cast<int>(outline.size()), colour, ImDrawFlags_Closed, stroke);
      // The band below the end, and the line where the point begins.
      painter->AddLine(at(1.6f, -5.6f), at(5.6f, -1.6f), colour, stroke);
      painter->AddLine(at(-6.2f, 2.2f), at(-2.2f, 6.2f), colour, stroke);
      break;
    }
    case LineIcon::Bin: {
      // The lid with its handle, the body narrowing downwards, two ribs.
      painter->AddLine(at(-7.0f, -4.5f), at(7.0f, -4.5f), colour, stroke);
      const std::array<ImVec2, 4> handle = {at(-2.5f, -4.5f), at(-2.5f, -7.0f), at(2.5f, -7.0f), at(2.5f, -4.5f)};
      painter->AddPolyline(handle.data(), static_cast<int>(handle.size()), colour, ImDrawFlags_None, stroke);
      const std::array<ImVec2, 4> body = {at(-5.5f, -4.5f), at(-4.5f, 7.5f), at(4.5f, 7.5f), at(5.5f, -4.5f)};
      painter->AddPolyline(body.data(), static_cast<int>(body.size()), colour, ImDrawFlags_None, stroke);
      painter->AddLine(at(-1.8f, -1.5f), at(-1.5f, 4.5f), colour, stroke);
      painter->AddLine(at(1.8f, -1.5f), at(1.5f, 4.5f), colour, stroke);
      break;
    }
  }
}

void paint_star(ImDrawList* painter, ImVec2 centre, float radius, StarFill fill, ImU32 colour) {
  std::array<ImVec2, 10> points;
  for (int i = 0; i < 10; ++i) {
    const float distance = i % 2 == 0 ? radius : 0.45f * radius;
    // Points alternate between outer tips (even i) and inner corners at 0.45 of the radius (odd
    // i), 36° apart, starting straight up at −90°.
    const double angle = i * std::numbers::pi / 5.0 - std::numbers::pi / 2.0;
    points[static_cast<size_t>(i)] = ImVec2(centre.x + distance * static_cast<float>(std::cos(angle)),
                                            centre.y + distance * static_cast<float>(std::sin(angle)));
  }
  if (fill == StarFill::Outline) {
    painter->AddPolyline(points.data(), 10, colour, ImDrawFlags_Closed, 1.4f);
    return;
  }
  // The star is not convex, so it is filled as the pentagon of inner corners plus one triangle per
  // tip.
  const std::array<ImVec2, 5> inner = {points[1], points[3], points[5], points[7], points[9]};
  painter->AddConvexPolyFilled(inner.data(), 5, colour);
  for (int j = 0; j < 5; ++j) {
    // Each tip 2j is joined to the inner corners on either side of it; for tip 0 the corner before
    // it wraps round to 9.
    const ImVec2& before = points[static_cast<size_t>(j == 0 ? 9 : 2 * j - 1)];
    painter->AddTriangleFilled(before, points[static_cast<size_t>(2 * j)], points[static_cast<size_t>(2 * j + 1)],
                               colour);
  }
}

void paint_spinner(ImDrawList* painter, ImVec2 centre, float size, ImU32 colour, float thickness) {
  const float radius = std::max(size * 0.5f - 1.5f, 1.0f);
  // The start angle advances 6 radians per second of toolkit time, and the arc always spans 4.2
  // radians in 24 segments.
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  painter->PathArcTo(centre, radius, start, start + 4.2f, 24);
  painter->PathStroke(colour, ImDrawFlags_None, thickness);
}

}  // namespace kerno
