#include "text/layout.hpp"

#include <algorithm>

#include "text/clusters.hpp"

namespace kerno {
namespace {

// A row's text is measured in windows that grow until they outgrow the row:
// a long paragraph costs what its rows show.
constexpr size_t kFirstWindow = 256;
// Rows measured on their own may come out wider than as part of the whole
// (kerning, ligatures across the cut): a row is shortened this many times at most.
constexpr int kMaxRetries = 16;

bool among(const std::vector<size_t>& sorted, size_t value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

// Spaces before `end` go, each only where it is a cluster of its own: a
// space that closes a cluster (after a Prepend character) stays with it.
size_t trimmed_end(std::string_view text, const std::vector<size_t>& clusters, size_t begin, size_t end) {
  while (end > begin && text[end - 1] == ' ' && among(clusters, end - 1)) --end;
  return end;
}

// The last of `candidates` in (floor, before) whose row, trimmed, is not empty
// and at most `most` wide; when none is, the first such candidate or floor.
template <class Trim, class WidthTo>
size_t shorter(const std::vector<size_t>& candidates, size_t before, size_t floor, float most, bool first_if_none,
               Trim trim, WidthTo width_to) {
  auto found = std::lower_bound(candidates.begin(), candidates.end(), before);
  size_t first = floor;
  while (found != candidates.begin()) {
    --found;
    if (*found <= floor) break;
    const size_t shown = trim(*found);
    if (shown <= floor) continue;
    if (width_to(shown) <= most) return *found;
    first = *found;
  }
  return first_if_none ? first : floor;
}

bool address_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Not a space, a control, a bracket or quote that closes it, nor the start
  // of a character beyond ASCII (a typographic quote closes it too).
  return byte > 0x20 && byte < 0x80 && c != '"' && c != '<' && c != '>' && c != ')' && c != ']' && c != '}';
}

bool scheme_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Line breaks inside the addresses of `paragraph` go: scheme://host:port
// always stays on one row, a whole address where it fits one.
void keep_addresses_whole(std::string_view paragraph, float width, const RowMeasure& measure,
                          std::vector<size_t>& breaks) {
  for (size_t marker = paragraph.find("://"); marker != std::string_view::npos;
       marker = paragraph.find("://", marker + 3)) {
    size_t begin = marker;
    while (begin > 0 && scheme_character(paragraph[begin - 1])) --begin;
    if (begin == marker) continue;
    size_t end = marker + 3;
    while (end < paragraph.size() && address_character(paragraph[end])) ++end;
    while (end > marker + 3 && std::string_view(".,;:!?'").find(paragraph[end - 1]) != std::string_view::npos) --end;
    const size_t server_end = std::min(end, paragraph.find_first_of("/?#", marker + 3));
    const size_t kept_end = measure.row(paragraph.substr(begin, end - begin), false) <= width ? end : server_end;
    std::erase_if(breaks, [&](size_t b) { return b > begin && b < kept_end; });
  }
}

}  // namespace

RowLayout lay_out_rows(std::string_view text, float width, int max_rows, const RowMeasure& measure, bool text_goes_on) {
  RowLayout layout;
  const size_t rows = static_cast<size_t>(std::max(max_rows, 1));
  std::vector<float> widths;
  size_t paragraph_start = 0;
  while (layout.rows.size() < rows) {
    const size_t paragraph_end = std::min(text.find('\n', paragraph_start), text.size());
    const std::string_view paragraph = text.substr(paragraph_start, paragraph_end - paragraph_start);
    const std::vector<size_t> clusters = grapheme_breaks(paragraph);
    std::vector<size_t> breaks;
    if (rows > 1) {
      for (size_t b : line_breaks(paragraph))
        if (among(clusters, b)) breaks.push_back(b);
      keep_addresses_whole(paragraph, width, measure, breaks);
    }

    for (size_t at = 0;;) {
      bool last_row = layout.rows.size() + 1 == rows;
      size_t window_end = at;
      for (size_t want = kFirstWindow;; want *= 4) {
        const auto end = std::lower_bound(clusters.begin(), clusters.end(), at + want);
        window_end = end == clusters.end() ? paragraph.size() : *end;
        measure.prefixes(paragraph.substr(at, window_end - at), widths);
        widths.resize(window_end - at + 1, 0.0f);
        if (window_end == paragraph.size() || widths[window_end - at] > width) break;
      }
      const auto width_to = [&](size_t offset) { return widths[offset - at]; };
      const auto trim = [&](size_t end) { return trimmed_end(paragraph, clusters, at, end); };
      // Past the row: the spaces at a wrap vanish, each a cluster of its own.
      const auto rest_after = [&](size_t cut) {
        while (cut < paragraph.size() && paragraph[cut] == ' ' && among(clusters, cut + 1)) ++cut;
        return cut;
      };

      // The widest row that ends where a line may break; between clusters
      // only when the first word alone is wider than the row.
      size_t end = 0;
      if (window_end == paragraph.size() && width_to(window_end) <= width) {
        end = paragraph.size();
      } else {
        for (auto b = std::upper_bound(breaks.begin(), breaks.end(), at); b != breaks.end() && *b <= window_end; ++b) {
          const size_t shown = trim(*b);
          if (shown > at && width_to(shown) <= width) end = *b;
        }
        if (end == 0)
          for (auto c = std::upper_bound(clusters.begin(), clusters.end(), at); c != clusters.end() && *c <= window_end;
               ++c)
            if (width_to(*c) <= width || end == 0) end = *c;  // at least one cluster
      }
      size_t row_end = end < paragraph.size() ? trim(end) : end;
      size_t next = rest_after(end);
      bool more = next < paragraph.size() || paragraph_end < text.size();
      if (!more && text_goes_on) {  // the row that ends what was given ends in "…"
        more = true;
        last_row = true;
      }

      // Measured on its own a row may come out wider than the whole line
      // said (kerning, shaping across the cut): it gives back words, or
      // clusters when it holds a single word. The last row instead ends in
      // "…", so that nothing it loses goes unmarked.
      for (int retry = 0; retry < kMaxRetries && !(last_row && more); ++retry) {
        const float excess = measure.row(paragraph.substr(at, row_end - at), false) - width;
        if (excess <= 0.0f) break;
        if (last_row) {
          // A single cluster is shown however wide, as on any row.
          const auto first = std::upper_bound(clusters.begin(), clusters.end(), at);
          more = first != clusters.end() && *first < row_end;
          break;
        }
        const float most = width_to(row_end) - excess;
        size_t before = shorter(breaks, end, at, most, true, trim, width_to);
        if (before <= at) before = shorter(clusters, end, at, most, true, trim, width_to);
        if (before <= at) {  // a single cluster is shown, however wide
          const auto first = std::upper_bound(clusters.begin(), clusters.end(), at);
          if (first == clusters.end()) break;
          before = *first;
        }
        if (before >= end) break;
        end = before;
        row_end = trim(before);
        if (row_end == at) row_end = before;
        next = rest_after(before);
      }

      if (last_row && more) {
        const float ellipsis = measure.row({}, true);
        size_t fit = at;
        for (auto c = std::upper_bound(clusters.begin(), clusters.end(), at); c != clusters.end() && *c <= row_end; ++c)
          if (width_to(*c) + ellipsis <= width) fit = *c;
        size_t shown = trim(fit);
        for (int retry = 0; retry < kMaxRetries && shown > at; ++retry) {
          const float excess = measure.row(paragraph.substr(at, shown - at), true) - width;
          if (excess <= 0.0f) break;
          shown = trim(shorter(clusters, shown, at, width_to(shown) - excess, false, trim, width_to));
        }
        layout.rows.push_back({paragraph_start + at, paragraph_start + shown, true});
        layout.cut = true;
        return layout;
      }

      // A cluster wider than the row on its own (a long chain of joined
      // emoji) gives way to "…": it would run over whatever lies beside.
      const auto first = std::upper_bound(clusters.begin(), clusters.end(), at);
      if (row_end > at && (first == clusters.end() || *first >= row_end) && width_to(row_end) > width) {
        layout.rows.push_back({paragraph_start + at, paragraph_start + at, true});
        layout.cut = true;
      } else {
        layout.rows.push_back({paragraph_start + at, paragraph_start + row_end, false});
      }
      at = next;
      if (at >= paragraph.size() || layout.rows.size() >= rows) break;
    }
    if (paragraph_end >= text.size() || layout.rows.size() >= rows) break;
    paragraph_start = paragraph_end + 1;
  }
  return layout;
}

}  // namespace kerno
