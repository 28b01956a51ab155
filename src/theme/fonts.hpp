#pragma once
// The font faces of the interface and the atlas that holds their glyphs.
//
// Each face is one toolkit font for every size: the toolkit rasterises a
// glyph the first time text needs it at a size, so no script or size has to
// be named in advance. Inter carries Latin, Greek and Cyrillic; Symbola
// (icons, emoji as outlines), WenQuanYi Micro Hei (CJK, Hangul) and Noto Sans
// Thai, Arabic, Hebrew and Devanagari are merged behind it, each scaled so
// that its letters have Inter's em size. The first face that has a character
// draws it.

#include <array>
#include <functional>
#include <memory>
#include <span>

#include <imgui.h>

namespace kerno {

enum class FontFace { Regular, SemiBold, Monospace };

// The faces in an atlas of their own. Interface thread; the atlas must
// outlive every toolkit context that draws with it.
class FontLibrary {
 public:
  // Adds the faces to the atlas: the font files are opened, nothing is
  // rasterised yet.
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The atlas to create the toolkit context with.
  ImFontAtlas* atlas() const { return atlas_.get(); }
  // The font of `face`; draw with the size itself.
  ImFont* get(FontFace face) const { return fonts_[static_cast<size_t>(face)]; }

  // Called with each character that no face has, once per face and size,
  // when text first needs it there (the test report lists them).
  void on_missing_glyph(std::function<void(char32_t)> callback) { on_missing_glyph_ = std::move(callback); }
  void missing_glyph(char32_t c) const;

 private:
  std::unique_ptr<ImFontAtlas> atlas_;
  std::array<ImFont*, 3> fonts_{};
  std::function<void(char32_t)> on_missing_glyph_;
};

}  // namespace kerno
