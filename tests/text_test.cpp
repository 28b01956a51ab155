#include <gtest/gtest.h>

#include "text/text.hpp"

namespace kerno {
namespace {

TEST(Text, LowerCaseIsFullUnicode) {
  struct Case {
    const char* input;
    const char* lower;
  } cases[] = {
      {"BBC NEWS HD", "bbc news hd"},
      {"ÄRZTE TV", "ärzte tv"},
      {"ΟΔΟΣ", "οδος"},  // final sigma
      {"ẞ", "ß"},
      {"İ", "i\u0307"},
      {"Москва 24", "москва 24"},
      {"🇩🇪 DE", "🇩🇪 de"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower(c.input), c.lower) << c.input;
}

TEST(Text, TrimTakesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_unicode("  news\t\n"), "news");
  EXPECT_EQ(trim_unicode("\u00a0\u3000news\u0085"), "news");
  // Zero-width space and BOM are not white space.
  EXPECT_EQ(trim_unicode("\u200bnews\ufeff"), "\u200bnews\ufeff");
  EXPECT_EQ(trim_unicode(" \u2003 "), "");
  EXPECT_EQ(prepare_query("  NeWs "), "news");
}

}  // namespace
}  // namespace kerno
