#pragma once
// Rows of a label, a pure function over a width measure: any face, and
// tested without a window. Rows wrap between words (ICU's line breaks), a
// wider word or a one-row label between grapheme clusters; spaces at a wrap
// vanish.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace kerno {

struct RowMeasure {
  // `widths[b]`: the width of text[0, b) drawn as one line, read at cluster
  // starts only; sized text.size() + 1 by the measure.
  std::function<void(std::string_view text, std::vector<float>& widths)> prefixes;
  // The width of `row` drawn on its own, followed by "…" when `ellipsis`.
  std::function<float(std::string_view row, bool ellipsis)> row;
};

struct LaidRow {
  size_t begin = 0;  // bytes of the text, without the "…"
  size_t end = 0;
  bool ellipsis = false;

  bool operator==(const LaidRow&) const = default;
};

struct RowLayout {
  std::vector<LaidRow> rows;
  bool cut = false;  // not all of the text is shown: its last row, or a row of one too wide cluster, is "…"
};

// `text_goes_on`: `text` is the start of a longer text, so its last row ends
// in "…" too. A cluster wider than a row on its own shows as "…"; line
// breaks inside an address (scheme://host:port, a whole address where it
// fits a row) are not taken.
RowLayout lay_out_rows(std::string_view text, float width, int max_rows, const RowMeasure& measure,
                       bool text_goes_on = false);

}  // namespace kerno
