#include "theme/icons.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <span>

#include "theme/assets.hpp"

namespace kerno {
namespace {

// Strokes of 2 on a grid of 24 come out 1.4 px at 14 px: they hold.
constexpr float kIconScale = 1.2f;

// In units of ascender + descender, as the toolkit's loader sizes a face.
struct Extent {
  float em = 0.0f;
  float ascender = 0.0f;
};

Extent read_extent(FT_Library library, std::span<const unsigned char> bytes) {
  Extent extent;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return extent;
  const float height = static_cast<float>(face->ascender) - static_cast<float>(face->descender);
  if (FT_IS_SCALABLE(face) && height > 0.0f) {
    extent.em = static_cast<float>(face->units_per_EM) / height;
    extent.ascender = static_cast<float>(face->ascender) / height;
  }
  FT_Done_Face(face);
  return extent;
}

struct Faces {
  Extent text, icons;
};

Faces read_faces() {
  Faces faces;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return faces;
  faces.text = read_extent(library, assets::inter_regular());
  faces.icons = read_extent(library, assets::icon_face());
  FT_Done_FreeType(library);
  return faces;
}

const Faces& the_faces() {
  static const Faces faces = read_faces();
  return faces;
}

}  // namespace

void add_icon_face(ImFontAtlas& atlas, float text_size) {
  const Faces& faces = the_faces();
  if (faces.text.em <= 0.0f || faces.icons.em <= 0.0f) return;  // unreadable: the icons show as missing
  ImFontConfig config;
  // "Owned" only to keep the atlas from copying the bytes; ownership is
  // handed back below, as they are the program's static data.
  config.FontDataOwnedByAtlas = true;
  config.MergeMode = true;
  const float size = kIconScale * text_size / faces.icons.em;
  // The icon's box centred on the middle of the letters' line, which is
  // Inter's middle of its capitals too; whole pixels keep the strokes sharp.
  const float icon_middle = size * (faces.icons.ascender - 0.5f);
  const float line_middle = text_size * (faces.text.ascender - 0.5f);
  config.GlyphOffset = ImVec2(0.0f, icon_middle - line_middle);
  config.PixelSnapH = true;
  config.PixelSnapV = true;
  static constexpr ImWchar kOutside[] = {1, kIconsFirst - 1, kIconsLast + 1, IM_UNICODE_CODEPOINT_MAX, 0};
  config.GlyphExcludeRanges = kOutside;
  const std::span<const unsigned char> bytes = assets::icon_face();
  atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), size,
                             &config);
  atlas.Sources.back().FontDataOwnedByAtlas = false;
}

IconPlacement icon_placement() {
  const Faces& faces = the_faces();
  if (faces.text.em <= 0.0f || faces.icons.em <= 0.0f) return {};
  // As add_icon_face places them: the icon's middle on the letters' line's.
  return {kIconScale, kIconScale * (faces.icons.ascender - 0.5f) / faces.icons.em - (faces.text.ascender - 0.5f)};
}

}  // namespace kerno
