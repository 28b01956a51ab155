// Right-to-left names as the widgets draw them: the glyphs painted from left
// to right are the letters in the order the eye reads them from the right,
// Arabic letters in their joined forms (the glyphs the faces give the
// presentation forms), digits and Latin words in reading order, brackets
// mirrored.

#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

uint16_t script_face(std::string_view name) {
  for (size_t i = 0; i < script_face_count(); ++i)
    if (script_face_name(i) == name) return static_cast<uint16_t>(kFirstScriptFace + i);
  return kInterRegular;
}

class RightToLeft : public ::testing::Test {
 protected:

  TextShaper& shaper() { return fonts_.shaper(); }

  // The glyph of `c` in a face's character map.
  uint32_t glyph_of(uint16_t face, char32_t c) { return testing::nominal_glyph(shaper(), face, c); }

  // What a line's inked glyphs should be: the characters as seen from the
  // left, each in the face given for it (letters of `script`, the rest Inter).
  std::vector<uint32_t> expected(std::u32string_view seen, uint16_t script) {
    std::vector<uint32_t> glyphs;
    for (char32_t c : seen) {
      if (c == U' ') continue;
      const bool letter = (c >= 0x0590 && c <= 0x06FF) || c >= 0xFB1D;
      glyphs.push_back(glyph_of(letter ? script : uint16_t{kInterRegular}, c));
    }
    return glyphs;
  }

  static std::vector<uint32_t> ids(const std::vector<ShapedGlyph>& glyphs) {
    std::vector<uint32_t> out;
    for (const ShapedGlyph& glyph : glyphs) out.push_back(glyph.id);
    return out;
  }

  // Draws in a window with nothing else in it; the shaper's quads, in painting order.
  std::vector<testing::GlyphQuad> quads_of(const std::function<void()>& draw) {
    ui_.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 400));
      ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
      draw();
      ImGui::End();
    });
    return testing::glyph_quads(shaper().texture());
  }

  static bool left_to_right(const std::vector<testing::GlyphQuad>& quads) {
    return std::is_sorted(quads.begin(), quads.end(),
                          [](const testing::GlyphQuad& a, const testing::GlyphQuad& b) { return a.min.x < b.min.x; });
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
};

TEST_F(RightToLeft, NamesArePaintedInTheOrderTheyAreSeen) {
  const uint16_t hebrew = script_face("Hebrew"), arabic = script_face("Arabic");
  struct Case {
    const char* what;
    const char* text;
    std::u32string_view seen;  // from the left; Arabic in its presentation forms
    uint16_t script;
  } cases[] = {
      {"Hebrew from its last letter", "עברית", U"תירבע", hebrew},
      // ع initial, ر final, ب initial, ي final.
      {"Arabic joined", "عربي", U"\uFEF2\uFE91\uFEAE\uFECB", arabic},
      {"lam-alef ligature", "سلام", U"\u0645\uFEFC\uFEB3", arabic},
      {"Latin prefix and number keep their order", "BBC 12 عربي", U"BBC 12 \uFEF2\uFE91\uFEAE\uFECB", arabic},
      {"number inside Hebrew", "ערוץ 12 חדשות", U"תושדח 12 ץורע", hebrew},
      {"number after Arabic", "عربي 123", U"123 \uFEF2\uFE91\uFEAE\uFECB", arabic},
      {"brackets mirrored", "(אב)", U"(בא)", hebrew},
  };
  for (const Case& c : cases) {
    const ShapedLine* line = nullptr;
    const auto quads = quads_of([&] {
      paint_text(ImGui::GetWindowDrawList(), ImVec2(10, 10), Anchor::LeftTop, c.text, 14.0f, palette::TEXT);
      line = &shaper().line(c.text, FontFace::Regular, 14.0f);
    });
    ASSERT_TRUE(line) << c.what;
    const std::vector<ShapedGlyph> inked = testing::inked_glyphs(shaper(), *line);
    EXPECT_EQ(ids(inked), expected(c.seen, c.script)) << c.what;
    EXPECT_EQ(quads.size(), inked.size()) << c.what;
    EXPECT_TRUE(left_to_right(quads)) << c.what;
  }
}

TEST_F(RightToLeft, AVowelMarkIsPaintedOverItsOwnLetter) {
  // مُد: meem with a damma, then dal; drawn dal, then meem with its mark.
  const uint16_t arabic = script_face("Arabic");
  const ShapedLine* line = nullptr;
  const auto quads = quads_of([&] {
    paint_text(ImGui::GetWindowDrawList(), ImVec2(10, 10), Anchor::LeftTop, "مُد", 40.0f, palette::TEXT);
    line = &shaper().line("مُد", FontFace::Regular, 40.0f);
  });
  ASSERT_EQ(ids(line->glyphs), expected(U"\uFEAA\u064F\uFEE3", arabic));
  ASSERT_EQ(quads.size(), 3u);
  const testing::GlyphQuad& mark = quads[1];
  const testing::GlyphQuad& meem = quads[2];
  const float middle = (mark.min.x + mark.max.x) / 2.0f;
  EXPECT_GT(middle, meem.min.x);
  EXPECT_LT(middle, meem.max.x);
  EXPECT_LT(mark.max.y, meem.max.y);  // above it
}

TEST_F(RightToLeft, AWrappedParagraphStartsOnTopAndEndsItsRowsAtTheRight) {
  // Three words, one per row: the first word read is on the first row.
  const uint16_t hebrew = script_face("Hebrew");
  TextBlock block;
  const auto quads = quads_of([&] {
    block = text_label("אבג דהו זחט", 14.0f, palette::TEXT, 35.0f, 3);
    paint_text_block(ImGui::GetWindowDrawList(), block, ImVec2(10, 10));
  });
  ASSERT_EQ(block.row_count, 3);
  const std::u32string_view rows[] = {U"גבא", U"והד", U"טחז"};
  for (int i = 0; i < block.row_count; ++i) {
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    ASSERT_TRUE(row.shaped);
    EXPECT_EQ(ids(row.shaped->glyphs), expected(rows[i], hebrew)) << i;
    EXPECT_FLOAT_EQ(row.x + text_row_width(block, i), block.extent.x) << i;
  }
  ASSERT_EQ(quads.size(), 9u);
  for (size_t i = 3; i < quads.size(); ++i) EXPECT_GT(quads[i].min.y, quads[i - 3].min.y);  // row under row
}

TEST_F(RightToLeft, ACutNameEndsInTheEllipsisAtItsLeft) {
  TextBlock block;
  const auto quads = quads_of([&] {
    block = text_label("שלום עולם ומלואו", 14.0f, palette::TEXT, 60.0f, 1);
    paint_text_block(ImGui::GetWindowDrawList(), block, ImVec2(10, 10));
  });
  ASSERT_EQ(block.row_count, 1);
  EXPECT_TRUE(block.cut);
  ASSERT_TRUE(block.rows[0].shaped);
  const std::vector<ShapedGlyph>& glyphs = block.rows[0].shaped->glyphs;
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs.front().id, glyph_of(kInterRegular, U'\u2026'));
  EXPECT_EQ(glyphs.front().face, kInterRegular);
  EXPECT_LE(block.extent.x, 60.0f);
  ASSERT_FALSE(quads.empty());
  for (const testing::GlyphQuad& quad : quads) EXPECT_LE(quad.max.x, 10.0f + 60.0f + 1.0f);
}

TEST_F(RightToLeft, OtherTextIsLaidOutWhereItIs) {
  const std::string name = "Das Erste HD";
  TextBlock block;
  const auto quads = quads_of([&] { block = text_label(name, 14.0f, palette::TEXT, 300.0f, 1); });
  EXPECT_EQ(block.rows[0].begin, name.data());
  EXPECT_FALSE(block.rows[0].shaped);
  EXPECT_TRUE(quads.empty());
}

}  // namespace
}  // namespace kerno
