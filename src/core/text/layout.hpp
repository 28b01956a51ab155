#pragma once
// Rows of a label: where a text is cut so that each row fits a width, and
// where its last row ends in "…". A pure function over a width measure, so
// the same layout serves any face and is tested without a window.
//
// Paragraphs end at '\n'. Rows wrap between words (line breaks, Thai and CJK
// words included); a word wider than the row is cut between grapheme
// clusters, and so is a label of one row. Every row starts and ends between
// two clusters: a mark never starts a row, a flag is never halved. Spaces at
// a wrap vanish, a space that carries a mark is a letter like any other.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace kerno {

struct RowMeasure {
  // `widths[b]`, for each byte offset b of `text` at which a grapheme cluster
  // starts and for its size: the width of text[0, b) as part of the whole
  // (the text drawn as one line, advances summed by cluster). Other entries
  // are not read. Resized by the measure to text.size() + 1.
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
  bool cut = false;  // the text did not fit: its last row ends in "…"
};

// `text` in at most `max_rows` rows (at least 1) of `width`. A row wider
// than `width` holds a single cluster (or, cut, nothing but the "…"). The
// measure is asked for the prefixes of each paragraph's part that may be
// shown, and for each row's exact width, a few times at most.
RowLayout lay_out_rows(std::string_view text, float width, int max_rows, const RowMeasure& measure);

}  // namespace kerno
