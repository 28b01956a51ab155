// The text module's rules, checked where they are broken: a shaped row used
// after the frame that laid it out, text used off the thread that made it.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/headless_ui.hpp"
#include "typeset/fonts.hpp"
#include "typeset/text_block.hpp"

namespace kerno {
namespace {

TEST(TypesetDeathTest, AShapedRowIsLentForItsFrameOnly) {
  FontLibrary fonts;
  testing::HeadlessUi ui(&fonts);
  TextBlock block;
  ui.frame([&] { block = lay_out_text("\u05E2\u05D1\u05E8\u05D9\u05EA", FontFace::Regular, 14.0f, 200.0f, 1); });
  ASSERT_TRUE(block.rows[0].shaped);
  EXPECT_GT(block.rows[0].shaped->width, 0.0f);
  ui.frame([] {});
  EXPECT_DEATH(static_cast<void>(block.rows[0].shaped->width), "used in a later one");
}

// Rows past a block's own come from storage handed out again each frame.
TEST(TypesetDeathTest, RowsPastABlocksOwnAreLentForTheirFrameOnly) {
  FontLibrary fonts;
  testing::HeadlessUi ui(&fonts);
  TextBlock block;
  std::string words;
  for (int i = 0; i < 40; ++i) words += (i ? " word" : "word") + std::to_string(i);
  ui.frame([&] { block = lay_out_text(words, FontFace::Regular, 14.0f, 60.0f, row_limit::kScreen); });
  ASSERT_GT(block.row_count, static_cast<int>(TextBlock::Rows::kOwn));
  const TextBlock::Row& last = block.rows[static_cast<size_t>(block.row_count - 1)];
  EXPECT_EQ(std::string(last.begin, last.end), "word39");
  ui.frame([] {});
  EXPECT_DEATH(static_cast<void>(block.rows[TextBlock::Rows::kOwn].begin), "used in a later one");
}

TEST(TypesetDeathTest, TextIsShapedOnTheThreadThatMadeTheLibraryOnly) {
  FontLibrary fonts;
  EXPECT_GT(fonts.shaper().line("\u05E2\u05D1", FontFace::Regular, 14.0f).width, 0.0f);
  EXPECT_DEATH(std::thread([&] { fonts.shaper().line("\u05E2\u05D1", FontFace::Regular, 14.0f); }).join(),
               "interface thread only");
}

}  // namespace
}  // namespace kerno
