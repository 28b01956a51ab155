/*
 * Lays text out into TextBlock rows and paints them. Text that needs shaping takes the current
 * library's cached ShapedLayout, with each row fetched from the TextShaper as a line in its row's
 * direction. Other text is either one row that fits as it is, or is wrapped by lay_out_rows with
 * widths from the toolkit's font, cached by the library when there is one. Rows past a block's own
 * eight come from one pool that is handed out again each toolkit frame, so a block must be painted
 * in the frame it was laid out in. Painting skips rows outside the clip rectangle and bounds each
 * row's ink before the shaper or AddText draws it.
 */
#include "typeset/text_block.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <imgui_internal.h>

#include "text/clusters.hpp"
#include "text/layout.hpp"
#include "typeset/fonts.hpp"

namespace kerno {
namespace {

// Follows a cut row; it is measured and drawn by the toolkit's font as a piece of its own.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

float width_of(ImFont* font, float size, const char* begin, const char* end) {
  if (begin == end) return 0.0f;  // the toolkit reads a null end as a C string's
  // FLT_MAX as the maximum width and 0 as the wrap width measure the range without wrapping; only
  // the x extent is kept.
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

// text_row_width and paint_text_row both use this, so the measured and the painted position of
// kEllipsis agree.
float ellipsis_width(ImFont* font, float size) {
  return width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
}

// Each character's advance, as the toolkit draws it, and its length in bytes.
template <class Visit>
void each_advance(ImFont* font, float size, const char* begin, const char* end, Visit visit) {
  // The baked font's Size may differ from `size`. The scale converts its advances: baked at 16 and
  // asked for 20, the scale is 1.25, and an advance of 8 becomes 10.
  ImFontBaked* baked = font->GetFontBaked(size);
  const float scale = size / baked->Size;
  for (const char* at = begin; at < end;) {
    unsigned int c = 0;
    // The length is at least 1, so the walk moves on even when the decoder consumes no bytes.
    const int length = std::max(ImTextCharFromUtf8(&c, at, end), 1);
    // A visitor that returns false ends the walk early; fit_prefix stops this way at the first
    // character that overflows.
    if (!visit(baked->GetCharAdvance(static_cast<ImWchar>(c)) * scale, length)) return;
    at += length;
  }
}

// The longest prefix of [begin, end) that fits `width`, whole characters.
const char* fit_prefix(ImFont* font, float size, const char* begin, const char* end, float width) {
  // The comparison is strict, so a character ending exactly at `width` still fits. With advances
  // 6, 6, 6 and a width of 14, used goes 6, 12, then 18 > 14: the prefix is two characters.
  const char* fits = begin;
  float used = 0.0f;
  each_advance(font, size, begin, end, [&](float advance, int length) {
    used += advance;
    if (used > width) return false;
    fits += length;
    return true;
  });
  return fits;
}

// Widths measured with the toolkit's font, for text/layout.hpp's rows.
RowMeasure plain_measure(ImFont* font, float size) {
  RowMeasure measure;
  // widths[i] is the width of the first i bytes, with piece.size()+1 entries. For a 1-byte
  // character of advance 7 followed by a 2-byte one of advance 8, widths is [0, 7, 7, 15].
  measure.prefixes = [font, size](std::string_view piece, std::vector<float>& widths) {
    widths.assign(piece.size() + 1, 0.0f);
    size_t at = 0;
    float used = 0.0f;
    each_advance(font, size, piece.data(), piece.data() + piece.size(), [&](float advance, int length) {
      // Bytes inside a character keep the width before it.
      for (int i = 1; i < length && at + static_cast<size_t>(i) < widths.size(); ++i) widths[at + i] = used;
      used += advance;
      // The clamp keeps `at`, and so widths[at], inside the piece even if a length reaches past
      // its end.
      at = std::min(at + static_cast<size_t>(length), piece.size());
      widths[at] = used;
      return true;
    });
  };
  // The same sum text_row_width gives for an unshaped row: the row's own width, plus kEllipsis
  // when the row ends cut.
  measure.row = [font, size](std::string_view row, bool ellipsis) {
    return width_of(font, size, row.data(), row.data() + row.size()) + (ellipsis ? ellipsis_width(font, size) : 0.0f);
  };
  return measure;
}

// The library whose shaper draws `text`; null when the toolkit's font does.
FontLibrary* shaping_library(std::string_view text) { return needs_shaping(text) ? current_fonts() : nullptr; }

// Has no rows and no extent; its callers fill rows, cut and extent after this.
TextBlock empty_block(FontFace face, float size) {
  TextBlock block;
  block.font = theme_font(face, size);
  block.face = face;
  block.size = size;
  return block;
}

// Rows of right-to-left paragraphs end at the block's right edge.
void shaped_rows(TextBlock& block, FontLibrary& fonts, std::string_view text, float width, int rows, bool goes_on) {
  TextShaper& shaper = fonts.shaper();
  // The layout decides where rows break; its rows' count sizes the block's storage before any row
  // is written.
  const ShapedLayout& layout = fonts.layouts().get(shaper, text, block.face, block.size, width, rows, goes_on);
  block.rows.make_room(layout.rows.size());
  float widest = 0.0f;
  for (const ShapedLayout::Row& laid : layout.rows) {
    const ShapedLine& shaped = shaper.line(laid.text, block.face, block.size,
                                           laid.right_to_left ? LineDirection::RightToLeft : LineDirection::LeftToRight);
    // Rows are filled in order from 0, and make_room has already made room for all of them.
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    // The row points into the shaped line's text, which the shaper keeps, not into the caller's
    // `text`.
    row.begin = shaped.text.data();
    row.end = shaped.text.data() + shaped.text.size();
    row.shaped = shaper.lend(shaped);
    widest = std::max(widest, shaped.width);
  }
  block.cut = layout.cut;
  // Height is one `size` per row: three rows at 16 give 48.
  block.extent = ImVec2(widest, block.size * static_cast<float>(block.row_count));
  // A second pass, because the widest row is known only once every row is shaped. A right-to-left
  // row 80 wide in a block 120 wide gets x 40, ending at the right edge.
  for (int i = 0; i < block.row_count; ++i)
    if (layout.rows[static_cast<size_t>(i)].right_to_left) {
      TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
      row.x = widest - row.shaped->width;
    }
}

// Wrapped by the same rule as shaped text; the rows are kept by the library
// while frames draw the same text.
void plain_rows(TextBlock& block, std::string_view text, float width, int rows, bool goes_on) {
  // `computed` lives on this stack frame. Without a library, `laid` points at it, and it is read
  // only before returning, since rows keep byte offsets, not the layout.
  RowLayout computed;
  const RowLayout* laid = nullptr;
  FontLibrary* fonts = current_fonts();
  if (fonts) laid = fonts->layouts().find_plain(text, block.face, block.size, width, rows, goes_on);
  if (!laid) {
    computed = lay_out_rows(text, width, rows, plain_measure(block.font, block.size), goes_on);
    // With a library, the library keeps the new layout and the returned reference points at its
    // copy, so the next frame's find_plain finds it.
    laid = fonts ? &fonts->layouts().keep_plain(std::move(computed)) : &computed;
  }
  block.rows.make_room(laid->rows.size());
  for (const LaidRow& place : laid->rows) {
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    // LaidRow offsets are byte offsets into `text`, which the block points into and which must
    // outlive it.
    row.begin = text.data() + place.begin;
    row.end = text.data() + place.end;
    row.ellipsis = place.ellipsis;
  }
  block.cut = laid->cut;
}

// Rows past a block's own: kept from frame to frame, handed out again once
// the toolkit's frame (or its context) changed.
class LentRows {
 public:
  // Returns `count` cleared rows and stamps the caller's context and frame with the current ones,
  // for Rows::lent to check. A new toolkit frame or context resets the cursor, so chunks are
  // reused from the first. Rows handed out within one frame never overlap. Chunks are never freed.
  TextBlock::Row* take(size_t count, const void*& context, int& frame) {
    thread_.check();
    const void* now_context = ImGui::GetCurrentContext();
    // -1 without a context, the same as frame_'s start value.
    const int now_frame = now_context ? ImGui::GetFrameCount() : -1;
    if (now_context != context_ || now_frame != frame_) {
      context_ = now_context;
      frame_ = now_frame;
      chunk_ = 0;
      used_ = 0;
    }
    // Chunks too small for the rest of the request are skipped. With 200 of a 256-row chunk used
    // and 80 asked for, the next chunk is taken; the 56 left stay unused until the next frame.
    while (chunk_ < chunks_.size() && chunks_[chunk_].size - used_ < count) {
      ++chunk_;
      used_ = 0;
    }
    // A new chunk holds max(count, 256) rows: a request for 300 gets a 300-row chunk.
    if (chunk_ == chunks_.size()) chunks_.push_back({std::make_unique<TextBlock::Row[]>(std::max(count, kChunk)),
                                                    std::max(count, kChunk)});
    TextBlock::Row* rows = chunks_[chunk_].rows.get() + used_;
    used_ += count;
    // Cleared because the rows may still hold an earlier frame's rows and their lent lines.
    std::fill_n(rows, count, TextBlock::Row{});
    context = context_;
    frame = frame_;
    return rows;
  }

 private:
  static constexpr size_t kChunk = 256;
  struct Chunk {
    std::unique_ptr<TextBlock::Row[]> rows;
    size_t size = 0;
  };
  std::vector<Chunk> chunks_;
  size_t chunk_ = 0;
  size_t used_ = 0;
  const void* context_ = nullptr;
  int frame_ = -1;
  InterfaceThread thread_;
};

// One pool, built on first use; its InterfaceThread records the thread of that first call.
LentRows& lent_rows() {
  static LentRows rows;
  return rows;
}

}  // namespace

// Clears the own rows. For a count over kOwn, lends rows kOwn onwards: a count of 12 takes 4. For
// a count of 8 or fewer, more_ is null, and indexing past the own rows asserts.
void TextBlock::Rows::make_room(size_t count) {
  own_ = {};
  more_ = count > kOwn ? lent_rows().take(count - kOwn, context_, frame_) : nullptr;
}

// Asserts that the rows were taken in the current context and toolkit frame; an index of 10 reads
// lent row 2.
TextBlock::Row& TextBlock::Rows::lent(size_t index) const {
  IM_ASSERT(more_ != nullptr && "a row past those laid out");
  [[maybe_unused]] const void* context = ImGui::GetCurrentContext();
  IM_ASSERT(context == context_ && (context == nullptr || ImGui::GetFrameCount() == frame_) &&
            "a value lent for one frame is used in a later one");
  return more_[index - kOwn];
}

// Row counts come from the display's height times `share`. With no context, or a height or size
// that is not positive (or is NaN), the count is kScreen. A display 900 high with share 0.25,
// reserved 25 and size 20 gives floor(200 / 20) = 10 rows. The result is at least 1, even when
// `reserved` exceeds the height.
int rows_on_screen(float size, float reserved, float share) {
  const float height = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize.y * share : 0.0f;
  if (!(height > 0.0f) || !(size > 0.0f)) return row_limit::kScreen;
  return std::max(1, static_cast<int>(std::floor((height - reserved) / size)));
}

TextBlock lay_out_text(std::string_view text, FontFace face, float size, float max_width, int max_rows) {
  // When drawable_text returns less than `text`, goes_on makes the last row end in kEllipsis.
  const std::string_view drawn = drawable_text(text);
  const bool goes_on = drawn.size() < text.size();
  TextBlock block = empty_block(face, size);
  // The NaN check is needed because std::max(NaN, 10.0f) returns NaN: the comparison NaN < 10 is
  // false.
  const float width = std::isnan(max_width) ? 10.0f : std::max(max_width, 10.0f);
  // A max_rows of 0 or less becomes 1.
  const int rows = std::clamp(max_rows, 1, rows_on_screen(size));
  if (FontLibrary* fonts = shaping_library(drawn)) {
    shaped_rows(block, *fonts, drawn, width, rows, goes_on);
    return block;
  }
  ImFont* font = block.font;
  const char* end = drawn.data() + drawn.size();
  // Only text that is not cut, has no newline, and whose whole prefix fits takes the single-row
  // path, without wrapping or cache lookups.
  if (!goes_on && std::find(drawn.data(), end, '\n') == end &&
      fit_prefix(font, size, drawn.data(), end, width) == end) {
    // Most labels fit on their row: nothing to break.
    block.row_count = 1;
    block.rows[0].begin = drawn.data();
    block.rows[0].end = end;
  } else {
    plain_rows(block, drawn, width, rows, goes_on);
  }
  float widest = 0.0f;
  // text_row_width includes each row's kEllipsis, so a cut row's ellipsis counts toward the
  // extent.
  for (int i = 0; i < block.row_count; ++i) widest = std::max(widest, text_row_width(block, i));
  block.extent = ImVec2(widest, size * static_cast<float>(block.row_count));
  return block;
}

TextBlock lay_out_line(std::string_view text, FontFace face, float size) {
  const std::string_view drawn = drawable_text(text);
  TextBlock block = empty_block(face, size);
  TextBlock::Row& row = block.rows[0];
  block.row_count = 1;
  // The line is cut only when drawable_text shortened it; it is never shortened to fit a width.
  block.cut = drawn.size() < text.size();
  row.begin = drawn.data();
  row.end = drawn.data() + drawn.size();
  row.ellipsis = block.cut;
  // row.begin and row.end keep pointing into `drawn` even when the shaped text has kEllipsis
  // joined to it.
  if (FontLibrary* fonts = shaping_library(drawn)) {
    // The shaper keeps the line's text: the "…" may join it here.
    const ShapedLine& shaped =
        fonts->shaper().line(block.cut ? std::string(drawn) + std::string(kEllipsis) : drawn, face, size);
    row.shaped = fonts->shaper().lend(shaped);
    block.extent = ImVec2(shaped.width, size);
  } else {
    // Width comes from text_row_width, which includes kEllipsis. Height comes from the toolkit's
    // measure, so line breaks inside unshaped text add rows' height.
    block.extent =
        ImVec2(text_row_width(block, 0), block.font->CalcTextSizeA(size, FLT_MAX, 0.0f, row.begin, row.end).y);
  }
  return block;
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImU32 colour,
                      const ImVec4* place) {
  // Rows outside the clip rectangle cost nothing: a long tooltip or body
  // shows a part at a time.
  const float clip_top = painter->GetClipRectMin().y;
  // Rows are `size` tall, starting at top_left.y + size * i. With size 20 and a clip from 50 to
  // 100, row 1 (20 to 40) is skipped, rows 2 to 5 are painted, and row 6 (top 120) ends the loop.
  const float clip_bottom = painter->GetClipRectMax().y;
  for (int i = 0; i < block.row_count; ++i) {
    const float top = top_left.y + block.size * static_cast<float>(i);
    // Later rows lie lower still, so the loop stops rather than testing them.
    if (top > clip_bottom) break;
    if (top + block.size < clip_top) continue;
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    // row.x moves right-to-left rows so that they end at the block's right edge.
    paint_text_row(painter, block, i, ImVec2(top_left.x + row.x, top), colour, place);
  }
}

float text_row_width(const TextBlock& block, int index) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  // A shaped row's width already covers any kEllipsis joined to its text.
  if (row.shaped) return row.shaped->width;
  float width = width_of(block.font, block.size, row.begin, row.end);
  if (row.ellipsis) width += ellipsis_width(block.font, block.size);
  return width;
}

void paint_text_row(ImDrawList* painter, const TextBlock& block, int index, ImVec2 at, ImU32 colour,
                    const ImVec4* place) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  // The bound reaches 4 pixels beyond the row at size 16.
  const float beyond = kInkBeyondRow * block.size;
  // The toolkit's font draws each character beside the last, never above it:
  // only shaped rows are bounded across.
  ImVec4 own(-FLT_MAX, at.y - beyond, FLT_MAX, at.y + block.size + beyond);
  if (row.shaped) {
    own.x = at.x - beyond;
    own.z = at.x + row.shaped->width + beyond;
  }
  // The row's own box is narrowed to its intersection with `place`.
  if (place)
    own = ImVec4(std::max(own.x, place->x), std::max(own.y, place->y), std::min(own.z, place->z),
                 std::min(own.w, place->w));
  if (row.shaped) {
    // Without a current library a shaped row paints nothing. baseline_offset moves the row's top
    // to the baseline origin that the shaper's paint expects.
    if (FontLibrary* fonts = current_fonts())
      fonts->shaper().paint(painter, *row.shaped, block.size,
                            ImVec2(at.x, at.y + baseline_offset(block.face, block.size)), colour, &own);
    return;
  }
  // An empty intersection paints nothing; for shaped rows, the shaper's paint applies the bound
  // itself.
  if (own.x >= own.z || own.y >= own.w) return;
  painter->AddText(block.font, block.size, at, colour, row.begin, row.end, 0.0f, &own);
  if (row.ellipsis) {
    // kEllipsis starts at the row's measured width and shares the row's clip box.
    const float x = at.x + width_of(block.font, block.size, row.begin, row.end);
    painter->AddText(block.font, block.size, ImVec2(x, at.y), colour, kEllipsis.data(),
                     kEllipsis.data() + kEllipsis.size(), 0.0f, &own);
  }
}

}  // namespace kerno
