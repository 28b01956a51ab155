#pragma once
// Looking at what a headless frame drew, and images ready without a network.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "typeset/shaping.hpp"

namespace kerno::testing {

// Runs `draw` inside a full-display window at (0, 0) with no padding and no fill.
void in_window(const std::function<void()>& draw);

// Whether any vertex of the last rendered frame has exactly this colour.
bool frame_uses_colour(ImU32 colour);
// The bounding box of the last frame's vertices of `colour` that lie inside min–max.
struct VertexBox {
  bool found = false;
  ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};
VertexBox colour_box(ImU32 colour, ImVec2 min, ImVec2 max);
// The bounding box and UV range of the last frame's vertices drawn with `texture`.
struct TextureQuad {
  bool found = false;
  ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  ImVec2 uv_min{1e9f, 1e9f}, uv_max{-1e9f, -1e9f};
};
TextureQuad texture_quad(ImTextureID texture);
// The last frame's quads drawn with `texture` (the shaper's glyphs), in the
// order they were painted: each glyph with ink is one quad.
struct GlyphQuad {
  ImVec2 min, max, uv_min, uv_max;
  ImU32 colour = 0;
};
std::vector<GlyphQuad> glyph_quads(const ImTextureData* texture);
// The glyphs of a shaped line that leave ink, as the shaper paints them.
std::vector<ShapedGlyph> inked_glyphs(const TextShaper& shaper, const ShapedLine& line);
// The glyph the shaper's face `face` maps `c` to in its character map (0: none).
uint32_t nominal_glyph(const TextShaper& shaper, uint16_t face, char32_t c);

// The last record of this kind among what a frame asked for.
template <class Asked>
std::optional<Asked> last_asked(const Intents& intents) {
  std::optional<Asked> found;
  for (const Intent& intent : intents.asked()) {
    if (const auto* page = std::get_if<PageIntent>(&intent)) {
      if (const auto* asked = std::get_if<Asked>(&page->asked)) found = *asked;
    } else if constexpr (detail::is_alternative_of<Asked, PlayerIntent>::value) {
      if (const auto* asked = std::get_if<Asked>(&std::get<PlayerIntent>(intent))) found = *asked;
    }
  }
  return found;
}

// Every vertex of the last rendered frame, in drawing order: two frames that
// drew the same thing give the same list.
struct DrawnVertex {
  ImVec2 pos, uv;
  ImU32 col;
  bool operator==(const DrawnVertex& other) const {
    return pos.x == other.pos.x && pos.y == other.pos.y && uv.x == other.uv.x && uv.y == other.uv.y &&
           col == other.col;
  }
};
std::vector<DrawnVertex> frame_vertices();

// A loader whose "http://images.test/WxH" addresses give a solid PNG of that
// size, with textures numbered from 1.
std::unique_ptr<ImageLoader> offline_loader();
// Polls until `address` is no longer loading (false after 10 s).
bool settle(ImageLoader& loader, const std::string& address);

}  // namespace kerno::testing
