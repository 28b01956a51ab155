#include "text/layout.hpp"

#include <algorithm>

#include "text/clusters.hpp"

namespace kerno {
namespace {

// A row's text is measured in windows that grow until they outgrow the row:
// a long paragraph costs what its rows show.
constexpr size_t kFirstWindow = 256;
// Rows measured on their own may come out wider than as part of the whole
// (kerning, ligatures across the cut): this many clusters are given back at most.
constexpr int kMaxRetries = 16;

size_t trimmed_end(std::string_view text, size_t begin, size_t end) {
  while (end > begin && text[end - 1] == ' ') --end;
  return end;
}

bool among(const std::vector<size_t>& sorted, size_t value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

template <class WidthTo>
size_t shorter(const std::vector<size_t>& clusters, size_t offset, size_t floor, float most, WidthTo width_to) {
  auto found = std::lower_bound(clusters.begin(), clusters.end(), offset);
  while (found != clusters.begin()) {
    --found;
    if (*found <= floor) break;
    if (width_to(*found) <= most) return *found;
  }
  return floor;
}

}  // namespace

RowLayout lay_out_rows(std::string_view text, float width, int max_rows, const RowMeasure& measure) {
  RowLayout layout;
  const size_t rows = static_cast<size_t>(std::max(max_rows, 1));
  std::vector<float> widths;
  size_t paragraph_start = 0;
  while (layout.rows.size() < rows) {
    const size_t paragraph_end = std::min(text.find('\n', paragraph_start), text.size());
    const std::string_view paragraph = text.substr(paragraph_start, paragraph_end - paragraph_start);
    const std::vector<size_t> clusters = grapheme_breaks(paragraph);
    std::vector<size_t> breaks;
    if (rows > 1)
      for (size_t b : line_breaks(paragraph))
        if (among(clusters, b)) breaks.push_back(b);

    for (size_t at = 0;;) {
      const bool last_row = layout.rows.size() + 1 == rows;
      size_t window_end = at;
      for (size_t want = kFirstWindow;; want *= 4) {
        const auto end = std::lower_bound(clusters.begin(), clusters.end(), at + want);
        window_end = end == clusters.end() ? paragraph.size() : *end;
        measure.prefixes(paragraph.substr(at, window_end - at), widths);
        widths.resize(window_end - at + 1, 0.0f);
        if (window_end == paragraph.size() || widths[window_end - at] > width) break;
      }
      const auto width_to = [&](size_t offset) { return widths[offset - at]; };

      size_t end = 0;
      if (window_end == paragraph.size() && width_to(window_end) <= width) {
        end = paragraph.size();
      } else {
        for (auto b = std::upper_bound(breaks.begin(), breaks.end(), at); b != breaks.end() && *b <= window_end; ++b)
          if (width_to(trimmed_end(paragraph, at, *b)) <= width) end = *b;
        if (end == 0)
          for (auto c = std::upper_bound(clusters.begin(), clusters.end(), at); c != clusters.end() && *c <= window_end;
               ++c)
            if (width_to(*c) <= width || end == 0) end = *c;  // at least one cluster
      }

      // Past the row: the spaces at a wrap vanish, each a cluster of its own.
      const auto rest_after = [&](size_t cut) {
        while (cut < paragraph.size() && paragraph[cut] == ' ' && among(clusters, cut + 1)) ++cut;
        return cut;
      };
      size_t row_end = end < paragraph.size() ? trimmed_end(paragraph, at, end) : end;
      size_t next = rest_after(end);
      const bool more = next < paragraph.size() || paragraph_end < text.size();

      if (last_row && more) {
        const float ellipsis = measure.row({}, true);
        size_t fit = at;
        for (auto c = std::upper_bound(clusters.begin(), clusters.end(), at); c != clusters.end() && *c <= row_end; ++c)
          if (width_to(*c) + ellipsis <= width) fit = *c;
        size_t shown = trimmed_end(paragraph, at, fit);
        for (int retry = 0; retry < kMaxRetries && shown > at; ++retry) {
          const float excess = measure.row(paragraph.substr(at, shown - at), true) - width;
          if (excess <= 0.0f) break;
          shown = trimmed_end(paragraph, at, shorter(clusters, shown, at, width_to(shown) - excess, width_to));
        }
        layout.rows.push_back({paragraph_start + at, paragraph_start + shown, true});
        layout.cut = true;
        return layout;
      }

      for (int retry = 0; retry < kMaxRetries; ++retry) {
        const float excess = measure.row(paragraph.substr(at, row_end - at), false) - width;
        if (excess <= 0.0f) break;
        const auto first = std::upper_bound(clusters.begin(), clusters.end(), at);
        if (first == clusters.end()) break;
        const size_t first_end = *first;
        size_t before = shorter(clusters, row_end, at, width_to(row_end) - excess, width_to);
        if (before <= at) before = first_end;  // a single cluster is shown, however wide
        if (before >= row_end) break;
        row_end = trimmed_end(paragraph, at, before);
        if (row_end == at) row_end = before;
        next = rest_after(before);
      }
      layout.rows.push_back({paragraph_start + at, paragraph_start + row_end, false});
      at = next;
      if (at >= paragraph.size() || layout.rows.size() >= rows) break;
    }
    if (paragraph_end >= text.size() || layout.rows.size() >= rows) break;
    paragraph_start = paragraph_end + 1;
  }
  return layout;
}

}  // namespace kerno
