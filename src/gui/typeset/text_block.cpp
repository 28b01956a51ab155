#include "typeset/text_block.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "text/clusters.hpp"
#include "typeset/fonts.hpp"

namespace kerno {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

float width_of(ImFont* font, float size, const char* begin, const char* end) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

const char* next_char(const char* at, const char* end) {
  unsigned int c = 0;
  const int length = ImTextCharFromUtf8(&c, at, end);
  return at + std::max(length, 1);
}

// The longest prefix of [begin, end) that fits `width`, whole characters.
const char* fit_prefix(ImFont* font, float size, const char* begin, const char* end, float width) {
  const char* fits = begin;
  float used = 0.0f;
  ImFontBaked* baked = font->GetFontBaked(size);
  const float scale = size / baked->Size;
  for (const char* at = begin; at < end;) {
    unsigned int c = 0;
    const int length = std::max(ImTextCharFromUtf8(&c, at, end), 1);
    used += baked->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    if (used > width) break;
    at += length;
    fits = at;
  }
  return fits;
}

// The library whose shaper draws `text`; null when the toolkit's font does.
FontLibrary* shaping_library(std::string_view text) { return needs_shaping(text) ? current_fonts() : nullptr; }

TextBlock empty_block(FontFace face, float size) {
  TextBlock block;
  block.font = theme_font(face, size);
  block.face = face;
  block.size = size;
  return block;
}

// Rows of right-to-left paragraphs end at the block's right edge.
void shaped_rows(TextBlock& block, FontLibrary& fonts, std::string_view text, float width, int rows) {
  TextShaper& shaper = fonts.shaper();
  const ShapedLayout& layout = fonts.layouts().get(shaper, text, block.face, block.size, width, rows);
  float widest = 0.0f;
  for (const ShapedLayout::Row& laid : layout.rows) {
    const ShapedLine& shaped = shaper.line(laid.text, block.face, block.size,
                                           laid.right_to_left ? LineDirection::RightToLeft : LineDirection::LeftToRight);
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    row.begin = shaped.text.data();
    row.end = shaped.text.data() + shaped.text.size();
    row.shaped = shaper.lend(shaped);
    widest = std::max(widest, shaped.width);
  }
  block.cut = layout.cut;
  block.extent = ImVec2(widest, block.size * static_cast<float>(block.row_count));
  for (int i = 0; i < block.row_count; ++i)
    if (layout.rows[static_cast<size_t>(i)].right_to_left) {
      TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
      row.x = widest - row.shaped->width;
    }
}

}  // namespace

TextBlock lay_out_text(std::string_view text, FontFace face, float size, float max_width, int max_rows) {
  text = drawable_text(text);
  TextBlock block = empty_block(face, size);
  const float width = std::isnan(max_width) ? 10.0f : std::max(max_width, 10.0f);
  const int rows = std::clamp(max_rows, 1, TextBlock::kMaxRows);
  if (FontLibrary* fonts = shaping_library(text)) {
    shaped_rows(block, *fonts, text, width, rows);
    return block;
  }
  ImFont* font = block.font;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  float widest = 0.0f;
  while (block.row_count < rows) {
    const char* line_end = std::find(at, end, '\n');
    const char* row_end = line_end;
    if (width_of(font, size, at, line_end) > width) {
      row_end = rows == 1 ? fit_prefix(font, size, at, line_end, width)
                          : font->CalcWordWrapPosition(size, at, line_end, width);
      if (row_end <= at) row_end = next_char(at, line_end);  // always progress
    }
    TextBlock::Row& row = block.rows[static_cast<size_t>(block.row_count++)];
    row.begin = at;
    row.end = row_end;
    const char* rest = row_end;
    if (rest == line_end && rest < end) ++rest;  // past the line break
    else
      while (rest < line_end && *rest == ' ') ++rest;  // wrapped: spaces vanish at the break
    const bool more = rest < end;
    if (block.row_count == rows && more) {
      const float ellipsis = width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
      row.end = fit_prefix(font, size, row.begin, row.end, width - ellipsis);
      while (row.end > row.begin && row.end[-1] == ' ') --row.end;
      row.ellipsis = true;
      block.cut = true;
    }
    float row_width = width_of(font, size, row.begin, row.end);
    if (row.ellipsis) row_width += width_of(font, size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
    widest = std::max(widest, row_width);
    if (!more) break;
    at = rest;
  }
  block.extent = ImVec2(widest, size * static_cast<float>(block.row_count));
  return block;
}

TextBlock lay_out_line(std::string_view text, FontFace face, float size) {
  text = drawable_text(text);
  TextBlock block = empty_block(face, size);
  TextBlock::Row& row = block.rows[0];
  block.row_count = 1;
  row.begin = text.data();
  row.end = text.data() + text.size();
  if (FontLibrary* fonts = shaping_library(text)) {
    const ShapedLine& shaped = fonts->shaper().line(text, face, size);
    row.shaped = fonts->shaper().lend(shaped);
    block.extent = ImVec2(shaped.width, size);
  } else {
    block.extent = block.font->CalcTextSizeA(size, FLT_MAX, 0.0f, row.begin, row.end);
  }
  return block;
}

void paint_text_block(ImDrawList* painter, const TextBlock& block, ImVec2 top_left, ImU32 colour) {
  for (int i = 0; i < block.row_count; ++i) {
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    paint_text_row(painter, block, i, ImVec2(top_left.x + row.x, top_left.y + block.size * static_cast<float>(i)),
                   colour);
  }
}

float text_row_width(const TextBlock& block, int index) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  if (row.shaped) return row.shaped->width;
  float width = width_of(block.font, block.size, row.begin, row.end);
  if (row.ellipsis) width += width_of(block.font, block.size, kEllipsis.data(), kEllipsis.data() + kEllipsis.size());
  return width;
}

void paint_text_row(ImDrawList* painter, const TextBlock& block, int index, ImVec2 at, ImU32 colour) {
  const TextBlock::Row& row = block.rows[static_cast<size_t>(index)];
  if (row.shaped) {
    if (FontLibrary* fonts = current_fonts())
      fonts->shaper().paint(painter, *row.shaped, block.size,
                            ImVec2(at.x, at.y + baseline_offset(block.face, block.size)), colour);
    return;
  }
  painter->AddText(block.font, block.size, at, colour, row.begin, row.end);
  if (row.ellipsis) {
    const float x = at.x + width_of(block.font, block.size, row.begin, row.end);
    painter->AddText(block.font, block.size, ImVec2(x, at.y), colour, kEllipsis.data(),
                     kEllipsis.data() + kEllipsis.size());
  }
}

}  // namespace kerno
