#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "text/ascii.hpp"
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

TEST(Text, UnsignedDecimalsAreDigitsAfterAtMostOnePlus) {
  constexpr uint64_t kNoMost = UINT64_MAX;
  struct Case {
    const char* text;
    uint64_t most;
    std::optional<uint64_t> value;
  } cases[] = {
      {"42", kNoMost, 42},
      {"007", kNoMost, 7},
      {"0", kNoMost, 0},
      {"+42", kNoMost, 42},
      {"++42", kNoMost, std::nullopt},
      {"+-42", kNoMost, std::nullopt},
      {"-42", kNoMost, std::nullopt},
      {"-0", kNoMost, std::nullopt},
      {"+", kNoMost, std::nullopt},
      {"", kNoMost, std::nullopt},
      {" 42", kNoMost, std::nullopt},  // callers trim what their format allows
      {"42 ", kNoMost, std::nullopt},
      {"4 2", kNoMost, std::nullopt},
      {"+ 42", kNoMost, std::nullopt},
      {"42x", kNoMost, std::nullopt},
      {"0x10", kNoMost, std::nullopt},
      {"4.0", kNoMost, std::nullopt},
      {"\u0664\u0662", kNoMost, std::nullopt},  // Arabic-Indic digits
      {"18446744073709551615", kNoMost, UINT64_MAX},
      {"18446744073709551616", kNoMost, std::nullopt},
      {"123456789012345678901234", kNoMost, std::nullopt},
      {"4294967295", UINT32_MAX, UINT32_MAX},
      {"4294967296", UINT32_MAX, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_unsigned_decimal(c.text, c.most), c.value) << '"' << c.text << '"';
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

// Whatever the text's length and wherever in it: the quick look at a text's
// bytes agrees with the whole pass, and a special character is found in
// every lane of a word and in the bytes left after the words.
TEST(TextUtf8, PlainTextAtEveryLengthAndPlace) {
  const struct {
    std::string inserted, plain;
  } cases[] = {
      {"\uE88A", "\uFFFD"},   // private use, led by 0xEE
      {"\uFDD0", ""},         // a noncharacter, led by 0xEF
      {"\U0010FFFD", "\uFFFD"},
      {"\U0001F4FA", "\U0001F4FA"},  // led by 0xF0: looked at, kept
      {"\u3042", "\u3042"},          // led by 0xE3: never looked at
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},  // U+D7FF, led by 0xED, the last byte below the leads
  };
  for (const auto& c : cases) {
    const bool special = static_cast<uint8_t>(c.inserted[0]) >= 0xEE;
    for (size_t length = 0; length <= 70; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        const std::string text = std::string(at, 'a') + c.inserted + std::string(length - at, 'b');
        EXPECT_EQ(is_surely_plain(text), !special) << length << " " << at;
        EXPECT_EQ(plain_text(text), std::string(at, 'a') + c.plain + std::string(length - at, 'b')) << length << " " << at;
        std::string copied(text.size(), '\0');
        copied.resize(copy_plain(copied.data(), text));
        EXPECT_EQ(copied, plain_text(text)) << length << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace kerno
