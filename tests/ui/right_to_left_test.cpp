// Right-to-left names as the widgets draw them: the glyphs painted from left
// to right are the letters in the order the eye reads them from the right,
// Arabic letters in their joined forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "support/headless_ui.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

struct Glyph {
  char32_t c;
  ImVec2 at;        // top left of its quad
  float right = 0;  // and its right edge
};

class RightToLeft : public ::testing::Test {
 protected:
  void SetUp() override { use_font_library(&fonts_); }
  void TearDown() override { use_font_library(nullptr); }

  // Draws in a window with nothing else in it and returns its glyph quads, in
  // painting order, told apart by their place in the atlas; `letters` are the
  // characters that may be among them.
  std::vector<Glyph> glyphs_of(const std::function<void()>& draw, std::u32string_view letters, float size) {
    ImDrawList* list = nullptr;
    ui_.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 400));
      ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
      draw();
      list = ImGui::GetWindowDrawList();
      ImGui::End();
    });
    ImFontBaked* baked = fonts_.get(FontFace::Regular)->GetFontBaked(size);
    std::vector<Glyph> found;
    // A glyph's quad: top left, top right, bottom right, bottom left.
    const ImVector<ImDrawVert>& vertices = list->VtxBuffer;
    for (int i = 0; i + 2 < vertices.Size; ++i)
      for (char32_t c : letters)
        if (const ImFontGlyph* glyph = baked->FindGlyphNoFallback(static_cast<ImWchar>(c));
            glyph && glyph->Visible && vertices[i].uv.x == glyph->U0 && vertices[i].uv.y == glyph->V0)
          found.push_back({c, vertices[i].pos, vertices[i + 2].pos.x});
    return found;
  }

  static std::u32string order(const std::vector<Glyph>& glyphs) {
    std::u32string letters;
    for (const Glyph& glyph : glyphs) letters += glyph.c;
    return letters;
  }

  static bool left_to_right(const std::vector<Glyph>& glyphs) {
    return std::is_sorted(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.at.x < b.at.x; });
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
};

TEST_F(RightToLeft, AHebrewNameIsPaintedFromItsLastLetter) {
  const std::u32string letters = U"עברית";
  const auto glyphs = glyphs_of(
      [] {
        const TextBlock block = text_label("עברית", 14.0f, palette::TEXT, 300.0f, 1);
        paint_text_block(ImGui::GetWindowDrawList(), block, ImVec2(10, 10));
      },
      letters, 14.0f);
  EXPECT_EQ(order(glyphs), U"תירבע");
  EXPECT_TRUE(left_to_right(glyphs));
}

TEST_F(RightToLeft, AnArabicNameIsJoinedAndPaintedFromItsLastLetter) {
  // ع initial, ر final, ب initial, ي final.
  const std::u32string forms = U"\uFECB\uFEAE\uFE91\uFEF2";
  const auto glyphs = glyphs_of(
      [] { paint_text(ImGui::GetWindowDrawList(), ImVec2(10, 10), Anchor::LeftTop, "عربي", 14.0f, palette::TEXT); },
      forms, 14.0f);
  EXPECT_EQ(order(glyphs), U"\uFEF2\uFE91\uFEAE\uFECB");
  EXPECT_TRUE(left_to_right(glyphs));
}

TEST_F(RightToLeft, AVowelMarkIsPaintedOverItsOwnLetter) {
  // مُد: meem with a damma, then dal; drawn dal, then meem with its mark.
  const std::u32string letters = U"\uFEAA\u064F\uFEE3";
  const auto glyphs = glyphs_of(
      [] { paint_text(ImGui::GetWindowDrawList(), ImVec2(10, 10), Anchor::LeftTop, "مُد", 40.0f, palette::TEXT); },
      letters, 40.0f);
  ASSERT_EQ(order(glyphs), U"\uFEAA\u064F\uFEE3");
  const Glyph& mark = glyphs[1];
  const Glyph& meem = glyphs[2];
  const float middle = (mark.at.x + mark.right) / 2.0f;
  EXPECT_GT(middle, meem.at.x);
  EXPECT_LT(middle, meem.right);
}

TEST_F(RightToLeft, ALatinPrefixAndNumbersKeepTheirReadingOrder) {
  const std::u32string letters = U"BC12\uFECB\uFEAE\uFE91\uFEF2";
  const auto glyphs = glyphs_of(
      [] { label("BBC 12 عربي", 14.0f, palette::TEXT); }, letters, 14.0f);
  EXPECT_EQ(order(glyphs), U"BBC12\uFEF2\uFE91\uFEAE\uFECB");
  EXPECT_TRUE(left_to_right(glyphs));
}

TEST_F(RightToLeft, AWrappedParagraphStartsOnTopAndEndsItsRowsAtTheRight) {
  // Three words, one per row: the first word read is on the first row.
  const std::u32string letters = U"אבגדהוזחט";
  TextBlock block;
  const auto glyphs = glyphs_of(
      [&] {
        block = text_label("אבג דהו זחט", 14.0f, palette::TEXT, 35.0f, 3);
        paint_text_block(ImGui::GetWindowDrawList(), block, ImVec2(10, 10));
      },
      letters, 14.0f);
  ASSERT_EQ(block.row_count, 3);
  EXPECT_EQ(order(glyphs), U"גבאוהדטחז");
  std::vector<float> row_ends;
  for (int i = 0; i < block.row_count; ++i)
    row_ends.push_back(block.rows[static_cast<size_t>(i)].x + text_row_width(block, i));
  for (float end : row_ends) EXPECT_FLOAT_EQ(end, block.extent.x);
}

TEST_F(RightToLeft, ACutNameEndsInTheEllipsisAtItsLeft) {
  TextBlock block;
  glyphs_of([&] { block = text_label("שלום עולם ומלואו", 14.0f, palette::TEXT, 60.0f, 1); }, U"", 14.0f);
  ASSERT_EQ(block.row_count, 1);
  const std::string_view row(block.rows[0].begin, static_cast<size_t>(block.rows[0].end - block.rows[0].begin));
  EXPECT_TRUE(row.starts_with("\xE2\x80\xA6")) << row;
  EXPECT_FALSE(block.rows[0].ellipsis);
  EXPECT_LE(block.extent.x, 60.0f);
}

TEST_F(RightToLeft, OtherTextIsLaidOutWhereItIs) {
  const std::string name = "Das Erste HD";
  TextBlock block;
  glyphs_of([&] { block = text_label(name, 14.0f, palette::TEXT, 300.0f, 1); }, U"", 14.0f);
  EXPECT_EQ(block.rows[0].begin, name.data());
  EXPECT_EQ(drawn_line(name).data(), name.data());
}

}  // namespace
}  // namespace kerno
