// Rows of shaped text around a large cluster, measured by the program's own
// shaper: after a cluster shown as "…" the rows go on after that cluster, and
// a large cluster shares a row that has room for it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/headless_ui.hpp"
#include "text/layout.hpp"
#include "theme/palette.hpp"
#include "typeset/fonts.hpp"
#include "typeset/layout_cache.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KERNO_FIXTURES) + "/text/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RowLayoutAroundClusters : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f); }
  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
};

// A letter with its marks, a camera, a family joined by ZWJ with 30 marks
// (one cluster, bytes 65–146, wider than the row), the family again, a line end.
TEST_F(RowLayoutAroundClusters, RowsGoOnAfterTheClusterAnEllipsisStandsFor) {
  const std::string text = fixture("row-restarts-inside-a-cluster.bin");
  ASSERT_EQ(text.size(), 165u);
  ui_.frame([&] {
    const RowLayout laid = lay_out_shaped_rows(fonts_.shaper(), text, FontFace::Regular, 23.0f, 795.0f, 5, false);
    const std::vector<LaidRow> expected = {{0, 65, false}, {65, 65, true}, {146, 164, false}, {165, 165, false}};
    EXPECT_EQ(laid.rows, expected);
    EXPECT_TRUE(laid.cut);
    // The block drawn shows the same rows: the cluster's "…" alone, then the family after it.
    const TextBlock block = text_label(text, 23.0f, palette::TEXT, 795.0f, 5);
    ASSERT_EQ(block.row_count, 4);
    EXPECT_EQ(std::string(block.rows[1].begin, block.rows[1].end), "\xE2\x80\xA6");
    EXPECT_EQ(std::string(block.rows[2].begin, block.rows[2].end), text.substr(146, 18));
  });
}

// About 375 bytes in one cluster, between words: on one row with all of them
// when they fit, else on the row of the words before it.
TEST_F(RowLayoutAroundClusters, ALargeClusterSharesARowThatHasRoom) {
  const char* thai[] = {"\u0E34", "\u0E48", "\u0E35", "\u0E49"};
  std::string thai_cluster = "\u0E01";
  for (int i = 0; i < 124; ++i) thai_cluster += thai[i % 4];
  std::string acute_cluster = "a";
  for (int i = 0; i < 187; ++i) acute_cluster += "\u0301";
  std::string family_cluster = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  for (int i = 0; i < 89; ++i) family_cluster += "\u036F\u0353";
  for (const std::string& cluster : {thai_cluster, acute_cluster, family_cluster}) {
    SCOPED_TRACE(cluster.substr(0, 12));
    EXPECT_GE(cluster.size(), 370u);
    const std::string before = "World News Today ", after = " HD";
    const std::string text = before + cluster + after;
    ui_.frame([&] {
      TextShaper& shaper = fonts_.shaper();
      const float whole = shaper.line(text, FontFace::Regular, 14.0f).width;
      const float with_words_before = shaper.line(before + cluster, FontFace::Regular, 14.0f).width;
      ASSERT_LT(with_words_before + 20.0f, whole);
      const std::vector<LaidRow> one_row = {{0, text.size(), false}};
      EXPECT_EQ(lay_out_shaped_rows(shaper, text, FontFace::Regular, 14.0f, whole + 1.0f, 3, false).rows, one_row);
      const size_t cluster_end = before.size() + cluster.size();
      const std::vector<LaidRow> two_rows = {{0, cluster_end, false}, {cluster_end + 1, text.size(), false}};
      EXPECT_EQ(lay_out_shaped_rows(shaper, text, FontFace::Regular, 14.0f, with_words_before + 1.0f, 3, false).rows,
                two_rows);
    });
  }
}

}  // namespace
}  // namespace kerno
