#include <gtest/gtest.h>

#include "text/text.hpp"
#include "text/utf8.hpp"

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

TEST(TextUtf8, InvalidSequencesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain ÄΟΔΟΣ 📺", "plain ÄΟΔΟΣ 📺"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC3", r},
      {"\xE2\x82" "x", r + "x"},                     // a cut sequence is one replacement
      {"\xC0\xAF", r + r},                            // overlong
      {"\xED\xA0\x80", r + r + r},                    // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},            // beyond U+10FFFF
      {"\xF0\x9F\x93" "\xF0\x9F\x93\xBA", r + "📺"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(utf8_lossy_size(c.bytes), c.text.size()) << c.bytes;
  }
}

}  // namespace
}  // namespace kerno
