#pragma once
// Rows of text that needs shaping, cut once and kept while frames draw them:
// a page lays out the same labels frame after frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/layout.hpp"
#include "typeset/faces.hpp"
#include "typeset/shaping.hpp"

namespace kerno {

// Where a layout cut a text, as the rows' texts.
struct ShapedLayout {
  struct Row {
    std::string text;  // with its "…" when cut
    bool right_to_left = false;
  };
  std::vector<Row> rows;
  bool cut = false;
  uint64_t frame = 0;
};

// The rows of text that needs shaping, measured by `shaper` (what the cache
// keeps, as places in `text`).
RowLayout lay_out_shaped_rows(TextShaper& shaper, std::string_view text, FontFace face, float size, float width,
                              int rows, bool goes_on);

// Layouts by text, face, size, width, rows and whether the text goes on past
// what was given (lay_out_rows' `text_goes_on`); beyond kKeep, those neither
// this frame nor the last one asked for go.
class LayoutCache {
 public:
  static constexpr size_t kKeep = 2048;

  const ShapedLayout& get(TextShaper& shaper, std::string_view text, FontFace face, float size, float width, int rows,
                          bool goes_on);
  // Rows of text the toolkit's fonts draw as it is, by the same key: null
  // until keep_plain() kept the rows of the key last asked for.
  const RowLayout* find_plain(std::string_view text, FontFace face, float size, float width, int rows, bool goes_on);
  const RowLayout& keep_plain(RowLayout layout);
  void begin_frame(uint64_t frame);
  size_t size() const { return layouts_.size() + plain_.size(); }

 private:
  struct PlainLayout {
    RowLayout laid;
    uint64_t frame = 0;
  };
  void make_key(std::string_view text, FontFace face, float size, float width, int rows, bool goes_on);

  std::unordered_map<std::string, ShapedLayout> layouts_;  // text, then the numbers' bytes
  std::unordered_map<std::string, PlainLayout> plain_;
  std::string key_;
  uint64_t frame_ = 0;
  InterfaceThread thread_;
};

}  // namespace kerno
