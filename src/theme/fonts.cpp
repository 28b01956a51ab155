#include "theme/fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <imgui_internal.h>

#include "theme/assets.hpp"

namespace kerno {
namespace {

// The size the faces are added at. Text is drawn at the size the caller
// asks for; this one only anchors the merged faces' relative sizes.
constexpr float kReferenceSize = 14.0f;

// Em size over ascender + descender: what the toolkit's FreeType loader
// turns a nominal size into. 0 when the face cannot be read.
float em_share(FT_Library library, std::span<const unsigned char> bytes) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return 0.0f;
  const float height = static_cast<float>(face->ascender) - static_cast<float>(face->descender);
  const float share = FT_IS_SCALABLE(face) && height > 0.0f ? static_cast<float>(face->units_per_EM) / height : 0.0f;
  FT_Done_Face(face);
  return share;
}

ImFont* add_face(ImFontAtlas& atlas, std::span<const unsigned char> bytes, float size, bool merge) {
  ImFontConfig config;
  // "Owned" only to keep the atlas from copying the bytes (the CJK face
  // alone is 5 MB, added once per face); ownership is handed back below, as
  // they are the program's static data.
  config.FontDataOwnedByAtlas = true;
  config.MergeMode = merge;
  // ImGui's signature takes a non-const pointer but only reads the data.
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                            size, &config);
  atlas.Sources.back().FontDataOwnedByAtlas = false;
  return font;
}

// A last face without glyphs: the toolkit asks it only for characters that
// no real face has, the first time a size needs one. Control characters have
// no glyph anywhere (the toolkit asks for the tab's to size it).
bool note_missing_glyph(ImFontAtlas* atlas, ImFontConfig*, ImFontBaked*, void*, ImWchar c, ImFontGlyph*, float*) {
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  if (const auto* library = static_cast<const FontLibrary*>(atlas->UserData); library && !control)
    library->missing_glyph(c);
  return false;
}

ImFontLoader missing_glyph_loader() {
  ImFontLoader loader;
  loader.Name = "missing glyphs";
  loader.FontBakedLoadGlyph = note_missing_glyph;
  return loader;
}

void add_missing_glyph_face(ImFontAtlas& atlas) {
  static const ImFontLoader loader = missing_glyph_loader();
  ImFontConfig config;
  config.MergeMode = true;
  config.FontLoader = &loader;
  atlas.AddFont(&config);
}

}  // namespace

FontLibrary::FontLibrary() : atlas_(std::make_unique<ImFontAtlas>()) {
  atlas_->UserData = this;
  struct Fallback {
    std::span<const unsigned char> bytes;
    float scale = 0.0f;  // 0: the face cannot be read and is left out
  };
  // In the order they are asked for a character: the first that has it draws it.
  Fallback fallbacks[] = {{assets::symbola()},   {assets::cjk_face()},    {assets::thai_face()},
                          {assets::arabic_face()}, {assets::hebrew_face()}, {assets::devanagari_face()}};
  // Inter Regular and SemiBold share their vertical metrics, so one scale
  // per fallback serves both (and the monospaced face, which has no outline
  // metrics of its own to match).
  float main_share = 0.0f;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) {
    main_share = em_share(library, assets::inter_regular());
    for (Fallback& fallback : fallbacks) {
      const float share = em_share(library, fallback.bytes);
      if (share > 0.0f) fallback.scale = main_share > 0.0f ? main_share / share : 1.0f;
    }
    FT_Done_FreeType(library);
  }

  for (FontFace face : {FontFace::Regular, FontFace::SemiBold, FontFace::Monospace}) {
    ImFont* font = nullptr;
    if (face == FontFace::Monospace || main_share == 0.0f) {
      ImFontConfig config;
      // The toolkit's own face, drawn for 13 px; also stands in for Inter
      // should its bytes not read (they are compiled in).
      config.SizePixels = face == FontFace::Monospace ? kReferenceSize - 1.0f : kReferenceSize;
      font = atlas_->AddFontDefault(&config);
    } else {
      font = add_face(*atlas_, face == FontFace::SemiBold ? assets::inter_semibold() : assets::inter_regular(),
                      kReferenceSize, false);
    }
    for (const Fallback& fallback : fallbacks)
      if (fallback.scale > 0.0f) add_face(*atlas_, fallback.bytes, font->Sources[0]->SizePixels * fallback.scale, true);
    add_missing_glyph_face(*atlas_);
    fonts_[static_cast<size_t>(face)] = font;
  }
}

FontLibrary::~FontLibrary() = default;

void FontLibrary::missing_glyph(char32_t c) const {
  if (on_missing_glyph_) on_missing_glyph_(c);
}

}  // namespace kerno
