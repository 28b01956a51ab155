/*
 * Lays text out in rows measured by shaped widths, and keeps each result so that repeated frames
 * reuse it. lay_out_shaped_rows gives the generic row breaker two measures built on the shaper:
 * prefix widths of a piece, and the width of a row with or without an ellipsis. Both shape the
 * text in the direction of the paragraph it belongs to. LayoutCache keeps shaped layouts (get) and
 * plain row layouts (find_plain, then keep_plain), stamping each with the last frame that used it.
 */
#include "typeset/layout_cache.hpp"

#include <algorithm>

#include "text/layout.hpp"
#include "text/visual.hpp"

namespace kerno {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// `widths[b]`: the width of the line's text up to byte b, at clusters'
// starts (advances summed by cluster, whatever their visual order).
void prefix_widths(const ShapedLine& line, size_t bytes, std::vector<float>& widths) {
  // Example: four bytes, with glyphs at cluster 0 (advance 5), cluster 0 (advance 2) and cluster 3
  // (advance 4). The slots fill to [0,7,0,0,4] and are summed to [0,7,7,7,11]. Glyphs at or past
  // `bytes` are ignored.
  widths.assign(bytes + 1, 0.0f);
  for (const ShapedGlyph& glyph : line.glyphs)
    if (glyph.cluster < bytes) widths[glyph.cluster + 1] += glyph.advance;
  for (size_t i = 1; i <= bytes; ++i) widths[i] += widths[i - 1];
}

// Pieces the layout asks about lie in the text: their paragraph is found by where they start.
LineDirection direction_at(std::string_view text, std::string_view piece) {
  // A piece not inside the text falls back to left-to-right.
  if (piece.data() < text.data() || piece.data() > text.data() + text.size()) return LineDirection::LeftToRight;
  const auto offset = static_cast<size_t>(piece.data() - text.data());
  // Example: text "ab\ncd" with the piece at offset 4. rfind finds the newline at 2, so the
  // paragraph runs from 3 to the end and is "cd".
  const size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
  const size_t begin = start == std::string_view::npos || offset == 0 ? 0 : start + 1;
  const std::string_view paragraph = text.substr(begin, std::min(text.find('\n', begin), text.size()) - begin);
  return paragraph_direction(paragraph) == TextDirection::RightToLeft ? LineDirection::RightToLeft
                                                                       : LineDirection::LeftToRight;
}

ShapedLayout lay_out_shaped(TextShaper& shaper, std::string_view text, FontFace face, float size, float width, int rows,
                            bool goes_on) {
  const RowLayout laid = lay_out_shaped_rows(shaper, text, face, size, width, rows, goes_on);
  ShapedLayout layout;
  layout.cut = laid.cut;
  for (const LaidRow& row : laid.rows) {
    std::string row_text(text.substr(row.begin, row.end - row.begin));
    // The direction comes from where the row starts in the full text. The ellipsis is appended
    // only afterwards.
    const bool right_to_left = direction_at(text, text.substr(row.begin)) == LineDirection::RightToLeft;
    if (row.ellipsis) row_text += kEllipsis;
    layout.rows.push_back({std::move(row_text), right_to_left});
  }
  return layout;
}

}  // namespace

RowLayout lay_out_shaped_rows(TextShaper& shaper, std::string_view text, FontFace face, float size, float width,
                              int rows, bool goes_on) {
  const auto direction_at = [text](std::string_view piece) { return kerno::direction_at(text, piece); };
  // One buffer is reused across measurements for rows that carry the ellipsis.
  std::string with_ellipsis;
  RowMeasure measure;
  measure.prefixes = [&](std::string_view piece, std::vector<float>& widths) {
    prefix_widths(shaper.line(piece, face, size, direction_at(piece)), piece.size(), widths);
  };
  measure.row = [&](std::string_view row, bool ellipsis) {
    // An empty row has no paragraph to consult and is measured left-to-right.
    const LineDirection direction = row.empty() ? LineDirection::LeftToRight : direction_at(row);
    if (!ellipsis) return shaper.line(row, face, size, direction).width;
    with_ellipsis.assign(row);
    with_ellipsis += kEllipsis;
    return shaper.line(with_ellipsis, face, size, direction).width;
  };
  return lay_out_rows(text, width, rows, measure, goes_on);
}

void LayoutCache::begin_frame(uint64_t frame) {
  thread_.check();
  frame_ = frame;
  // Only a map over kKeep entries is pruned. It drops entries used neither this frame nor the
  // last: at frame 10, one stamped 8 goes and one stamped 9 stays.
  if (layouts_.size() > kKeep)
    std::erase_if(layouts_, [&](const auto& entry) { return entry.second.frame + 1 < frame_; });
  if (plain_.size() > kKeep) std::erase_if(plain_, [&](const auto& entry) { return entry.second.frame + 1 < frame_; });
}

// The key is the text bytes followed by the raw bytes of the five numbers, so layouts differing in
// any parameter do not collide. It is left in key_ for keep_plain.
void LayoutCache::make_key(std::string_view text, FontFace face, float size, float width, int rows, bool goes_on) {
  key_.assign(text);
  const float numbers[] = {size, width, static_cast<float>(rows), static_cast<float>(face), goes_on ? 1.0f : 0.0f};
  key_.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
}

const RowLayout* LayoutCache::find_plain(std::string_view text, FontFace face, float size, float width, int rows,
                                         bool goes_on) {
  thread_.check();
  make_key(text, face, size, width, rows, goes_on);
  const auto found = plain_.find(key_);
  if (found == plain_.end()) return nullptr;
  // A hit is re-stamped, so pruning spares it for this frame and the next.
  found->second.frame = frame_;
  return &found->second.laid;
}

// Stores under the key made by the last make_key call. It must follow the find_plain that missed,
// with no get or find_plain in between.
const RowLayout& LayoutCache::keep_plain(RowLayout layout) {
  thread_.check();
  PlainLayout& kept = plain_[key_];
  kept.laid = std::move(layout);
  kept.frame = frame_;
  return kept.laid;
}

// A miss lays the text out at once and stores it. Either way, the entry is stamped with the
// current frame.
const ShapedLayout& LayoutCache::get(TextShaper& shaper, std::string_view text, FontFace face, float size, float width,
                                     int rows, bool goes_on) {
  thread_.check();
  make_key(text, face, size, width, rows, goes_on);
  auto found = layouts_.find(key_);
  if (found == layouts_.end())
    found = layouts_.emplace(key_, lay_out_shaped(shaper, text, face, size, width, rows, goes_on)).first;
  found->second.frame = frame_;
  return found->second;
}

}  // namespace kerno
