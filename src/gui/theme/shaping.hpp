#pragma once
// Text that needs shaping (text/clusters.hpp: complex and right-to-left
// scripts, combining marks, emoji), laid out by HarfBuzz and drawn by glyph id.
//
// A line is split into runs of one direction, each run into pieces of one
// face (text/visual.hpp: ICU's bidirectional algorithm at the paragraph's
// direction, pieces in the order they are drawn): for every
// grapheme cluster the first face of the chain that has all its characters
// (Inter, Symbola, then the script faces of its blocks, opened when first
// needed), Noto Color Emoji for emoji, and for the interface's icons
// (theme/icons.hpp) the icon face, placed as the toolkit's fonts place it. Each piece is shaped on its own and
// the glyphs are placed at HarfBuzz's advances and offsets, so Indic vowel
// signs stand where they are read, conjuncts and Arabic ligatures form, marks
// sit on their letters, and a flag or an emoji sequence is one picture.
//
// The glyphs are rasterised by FreeType the first time they are drawn at a
// size (colour emoji scaled from their bitmaps to the text's size) into
// rectangles of their own in the toolkit's atlas, so shaped text is drawn
// with the same texture as all other text, in the same draw calls. The atlas
// keeps the rectangles when it grows or packs itself anew (their places are
// read at every paint); when it is built afresh it tells the shaper
// (forget_glyphs), which rasterises them again as they are drawn. Beyond
// kMaxGlyphs, glyphs the last frame did not draw give their room back.
// Interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "theme/fonts.hpp"

namespace kerno {

enum class LineDirection : uint8_t { FromText, LeftToRight, RightToLeft };

struct ShapedGlyph {
  uint32_t id = 0;      // glyph id in its face
  uint16_t face = 0;    // TextShaper::face_bytes(face)
  float x = 0.0f;       // origin from the line's start, offsets included, pixels
  float y = 0.0f;       // origin above the baseline
  float advance = 0.0f;
  uint32_t cluster = 0;  // byte offset in the text of the characters it draws
};

// One line as drawn, left to right.
struct ShapedLine {
  std::string_view text;  // the text shaped, kept by the shaper as long as the line
  std::vector<ShapedGlyph> glyphs;
  float width = 0.0f;
  bool right_to_left = false;  // the direction it was laid out in
};

class TextShaper {
 public:
  // Faces of its own, indices of ShapedGlyph::face; the script faces follow,
  // regular (script_face_count() of them), then bold.
  enum : uint16_t { kInterRegular, kInterSemiBold, kSymbola, kEmoji, kIcons, kLatinSans, kLatinSansBold, kFirstScriptFace };
  // Shaped lines kept across frames, and their bytes, beyond those the last frame used.
  static constexpr size_t kMaxLines = 4096;
  static constexpr size_t kMaxBytes = size_t{8} << 20;
  static constexpr size_t kMaxGlyphs = 2048;

  // `em_share`: each face's em at a text size is that size times it.
  // `on_missing` is told of a character no face has, once each;
  // `on_script_face` of a script face (fonts.hpp numbering) as it opens.
  // Glyphs go into `atlas`, which the toolkit draws text from.
  TextShaper(ImFontAtlas* atlas, float em_share, std::function<void(char32_t)> on_missing,
             std::function<void(size_t)> on_script_face);
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // `text` shaped as one line at `size` in the family of `face`, in
  // `direction` (FromText: its first letter with a direction). Kept by text,
  // family, size and direction; valid to the end of the next frame at least.
  const ShapedLine& line(std::string_view text, FontFace face, float size,
                         LineDirection direction = LineDirection::FromText);
  // Paints `line` from `origin`, the left end of its baseline. Glyphs take
  // `colour`; colour emoji keep their own and take only its alpha.
  void paint(ImDrawList* painter, const ShapedLine& line, float size, ImVec2 origin, ImU32 colour);

  // The bytes a face is read from, and its em in pixels at a text size (the
  // same face and em give HarfBuzz the same layout).
  std::span<const unsigned char> face_bytes(uint16_t face) const;
  float em_pixels(float size, uint16_t face = kInterRegular) const;

  // The atlas was built afresh: the glyphs' rectangles are gone.
  void forget_glyphs();

  // Figures.
  size_t cached_lines() const { return lines_.size(); }
  size_t cached_bytes() const { return line_bytes_; }
  size_t atlas_glyphs() const;
  // The texture the glyphs are in now (the atlas's).
  ImTextureData* texture() const;

 private:
  struct Faces;
  struct Atlas;
  struct Key {
    std::string text;
    uint32_t size64;
    uint8_t family;
    uint8_t direction;
  };
  struct KeyView {
    std::string_view text;
    uint32_t size64;
    uint8_t family;
    uint8_t direction;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(const KeyView& key) const;
    size_t operator()(const Key& key) const { return (*this)(KeyView{key.text, key.size64, key.family, key.direction}); }
  };
  struct Equal {
    using is_transparent = void;
    static KeyView view(const Key& key) { return {key.text, key.size64, key.family, key.direction}; }
    static KeyView view(const KeyView& key) { return key; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const KeyView x = view(a), y = view(b);
      return x.size64 == y.size64 && x.family == y.family && x.direction == y.direction && x.text == y.text;
    }
  };
  struct Entry {
    ShapedLine line;
    uint64_t frame = 0;
    size_t bytes = 0;
  };

  void start_frame_if_new();
  ShapedLine shape(std::string_view text, uint16_t main_face, float size, LineDirection direction);

  float em_share_;
  float icon_em_ = 0.0f, icon_drop_ = 0.0f;  // per pixel of the text's size
  std::unique_ptr<Faces> faces_;
  std::unique_ptr<Atlas> atlas_;
  std::unordered_map<Key, Entry, Hash, Equal> lines_;
  size_t line_bytes_ = 0;
  uint64_t frame_ = 1;
  int toolkit_frame_ = -1;
};

}  // namespace kerno
