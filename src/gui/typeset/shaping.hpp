#pragma once
// Text that needs shaping (text/clusters.hpp), laid out by HarfBuzz: each
// direction run (text/visual.hpp) cut into pieces of one face, the first of
// typeset/faces.hpp's chain that has a grapheme cluster whole. Glyphs are
// rasterised by FreeType when first drawn, into custom rectangles of the
// toolkit's atlas, so shaped text shares the texture and draw calls of all
// other text. Interface thread only (checked).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "typeset/faces.hpp"
#include "typeset/this_frame.hpp"

namespace kerno {

enum class LineDirection : uint8_t { FromText, LeftToRight, RightToLeft };

struct ShapedGlyph {
  uint32_t id = 0;      // glyph id in its face
  uint16_t face = 0;    // typeset/faces.hpp's number
  float x = 0.0f;       // origin from the line's start, offsets included, pixels
  float y = 0.0f;       // origin above the baseline
  float advance = 0.0f;
  uint32_t cluster = 0;  // byte offset in the text of the characters it draws
};

struct ShapedLine {
  std::string_view text;  // the text shaped, kept by the shaper as long as the line
  std::vector<ShapedGlyph> glyphs;
  float width = 0.0f;
  bool right_to_left = false;  // the direction it was laid out in
};

// A shaped line lent for the frame it was laid out in.
using FrameLine = ThisFrame<ShapedLine>;

class TextShaper {
 public:
  // Shaped lines kept across frames, and their bytes, beyond those the last frame used.
  static constexpr size_t kMaxLines = 4096;
  static constexpr size_t kMaxBytes = size_t{8} << 20;
  static constexpr size_t kMaxGlyphs = 2048;

  // `em_share`: each face's em at a text size is that size times it.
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
  FrameLine lend(const ShapedLine& line) const { return FrameLine(line, frame_); }
  // Over the bounds, lines and glyphs neither this frame nor the last used go.
  void begin_frame(uint64_t frame);
  // `origin`: the left end of the baseline. Colour emoji take only `colour`'s alpha. Nothing is painted outside
  // the painter's clip rectangle and `bounds` (min x, min y, max x, max y): glyphs are cut there, in the same
  // draw command as the text beside them.
  void paint(ImDrawList* painter, const ShapedLine& line, float size, ImVec2 origin, ImU32 colour,
             const ImVec4* bounds = nullptr);

  std::span<const unsigned char> face_bytes(uint16_t face) const { return kerno::face_bytes(face); }
  float em_pixels(float size, uint16_t face = kInterRegular) const;

  // The atlas was built afresh: the glyphs' rectangles are gone.
  void forget_glyphs();

  size_t cached_lines() const { return lines_.size(); }
  size_t cached_bytes() const { return line_bytes_; }
  size_t atlas_glyphs() const;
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

  ShapedLine shape(std::string_view text, uint16_t main_face, float size, LineDirection direction);

  float em_share_;
  float icon_em_ = 0.0f, icon_drop_ = 0.0f;  // per pixel of the text's size
  std::unique_ptr<Faces> faces_;
  std::unique_ptr<Atlas> atlas_;
  std::unordered_map<Key, Entry, Hash, Equal> lines_;
  size_t line_bytes_ = 0;
  uint64_t frame_ = 0;
  InterfaceThread thread_;
};

}  // namespace kerno
