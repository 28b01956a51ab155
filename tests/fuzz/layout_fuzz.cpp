// The rows of a label at any width, number of rows and size: each row starts
// and ends between two grapheme clusters of its paragraph, the rows follow
// one another in the text with only spaces and line ends between them (and
// the cluster a row of "…" alone stands for), each fits its width unless it
// holds a single cluster, and a text that did not fit shows "…" while one
// that did is shown to its end.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "text/clusters.hpp"
#include "text/layout.hpp"
#include "text/utf8.hpp"

namespace {

using kerno::fuzz::fail;

// Advances that depend on the character and the size; a row measured on its
// own is a little wider when it holds a 'W' or an Arabic letter, as kerning
// and joining make shaped rows.
float advance(UChar32 c, float size) {
  const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
  if (kind == U_GCB_EXTEND || kind == U_GCB_ZWJ) return 0.0f;
  return size * (0.3f + static_cast<float>(c % 11) / 10.0f);
}

float sum_of(std::string_view text, float size) {
  float width = 0.0f;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    width += advance(c < 0 ? 0xFFFD : c, size);
  }
  return width;
}

float row_width(std::string_view row, bool ellipsis, float size) {
  float width = sum_of(row, size) + (ellipsis ? size * 0.8f : 0.0f);
  if (row.find('W') != std::string_view::npos || row.find("\xD8") != std::string_view::npos) width += size * 0.25f;
  return width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  if (size < 3) return 0;
  const float width = 1.0f + static_cast<float>(data[0]) * 2.0f;
  const int rows = 1 + data[1] % 8;
  const float text_size = 6.0f + static_cast<float>(data[2] % 64);
  const std::string text = decode_utf8_lossy(fuzz::text_of(data + 3, size - 3));

  RowMeasure measure;
  measure.prefixes = [&](std::string_view piece, std::vector<float>& widths) {
    widths.assign(piece.size() + 1, 0.0f);
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    const auto length = static_cast<int32_t>(piece.size());
    float sum = 0.0f;
    for (int32_t at = 0; at < length;) {
      UChar32 c = 0;
      U8_NEXT(bytes, at, length, c);
      sum += advance(c < 0 ? 0xFFFD : c, text_size);
      widths[static_cast<size_t>(at)] = sum;
    }
  };
  measure.row = [&](std::string_view row, bool ellipsis) { return row_width(row, ellipsis, text_size); };
  const RowLayout layout = lay_out_rows(text, width, rows, measure);

  if (layout.rows.empty() || layout.rows.size() > static_cast<size_t>(rows)) fail();
  size_t previous_end = 0;
  bool some_alone = false;  // a row of "…" alone for a cluster too wide
  for (size_t i = 0; i < layout.rows.size(); ++i) {
    const LaidRow& row = layout.rows[i];
    if (row.begin > row.end || row.end > text.size() || row.begin < previous_end) fail();
    // Between rows: spaces and line ends only.
    for (size_t at = previous_end; at < row.begin; ++at)
      if (text[at] != ' ' && text[at] != '\n') fail();
    // "…" ends the last row of a cut text, or stands alone for one cluster
    // wider than its row.
    const bool last_row = i + 1 == layout.rows.size();
    if (row.ellipsis && !layout.cut) fail();
    if (row.ellipsis && !last_row && row.begin != row.end) fail();
    if (last_row && layout.cut && !row.ellipsis && !some_alone) fail();
    // Whole clusters of its paragraph.
    const size_t paragraph_begin = row.begin == 0 ? 0 : text.rfind('\n', row.begin - 1) + 1;
    const size_t paragraph_end = std::min(text.find('\n', paragraph_begin), text.size());
    if (row.end > paragraph_end) fail();
    const std::string_view paragraph(text.data() + paragraph_begin, paragraph_end - paragraph_begin);
    const std::vector<size_t> clusters = grapheme_breaks(paragraph);
    const auto first = std::lower_bound(clusters.begin(), clusters.end(), row.begin - paragraph_begin);
    const auto last = std::lower_bound(clusters.begin(), clusters.end(), row.end - paragraph_begin);
    if (first == clusters.end() || *first != row.begin - paragraph_begin) fail();
    if (last == clusters.end() || *last != row.end - paragraph_begin) fail();
    const std::string_view shown(text.data() + row.begin, row.end - row.begin);
    if (last - first > 1 && measure.row(shown, row.ellipsis) > width) fail();
    previous_end = row.end;
    if (row.ellipsis && row.begin == row.end && !last_row) {  // past the cluster it stands for
      if (first + 1 == clusters.end()) fail();
      previous_end = paragraph_begin + first[1];
      some_alone = true;
    }
  }
  // Shown to its end, but for spaces at a wrap, unless cut.
  if (!layout.cut)
    for (size_t at = previous_end; at < text.size(); ++at)
      if (text[at] != ' ') fail();
  return 0;
}
