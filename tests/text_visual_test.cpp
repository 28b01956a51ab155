// Right-to-left text as it is drawn: visual order and joined Arabic letters.

#include <gtest/gtest.h>

#include <string>

#include "text/visual.hpp"

namespace kerno {
namespace {

TEST(VisualText, LinesAreDrawnInTheOrderTheyAreSeen) {
  struct Case {
    const char* what;
    const char* logical;
    const char* visual;
  } cases[] = {
      {"Hebrew reversed", "עברית", "תירבע"},
      // ع initial, ر final, ب initial, ي final; then right to left.
      {"Arabic joined", "عربي", "\uFEF2\uFE91\uFEAE\uFECB"},
      {"Persian letters joined", "پدر", "\uFEAD\uFEAA\uFB58"},
      {"lam-alef ligature", "سلام", "\uFEE1\uFEFC\uFEB3"},
      {"Latin prefix stays first", "BBC عربي", "BBC \uFEF2\uFE91\uFEAE\uFECB"},
      {"Latin around Arabic", "BBC 1 عربي HD", "BBC 1 \uFEF2\uFE91\uFEAE\uFECB HD"},
      {"number inside Hebrew", "ערוץ 12 חדשות", "תושדח 12 ץורע"},
      {"number after Arabic", "قناة 123", "123 \uFE93\uFE8E\uFEE8\uFED7"},
      {"Latin after Arabic, right-to-left line", "عربي BBC", "BBC \uFEF2\uFE91\uFEAE\uFECB"},
      {"mirrored brackets", "(אב)", "(בא)"},
      {"punctuation at the line's end", "שלום!", "!םולש"},
      // A mark goes just before its letter, where the face draws it over it.
      {"vowel marks stay combining", "مُد", "\uFEAA\u064F\uFEE3"},
      {"Hebrew points", "שָׁלוֹם", "\u05DD\u05B9\u05D5\u05DC\u05C1\u05B8\u05E9"},
      {"override kept, marks removed", "\u202D\uFEF2\uFE91\uFEAE\uFECB\u202C", "\uFEF2\uFE91\uFEAE\uFECB"},
      {"right-to-left override", "\u202Eabc\u202C", "cba"},
      {"Latin untouched", "Das Erste HD", "Das Erste HD"},
  };
  for (const Case& c : cases) EXPECT_EQ(visual_line(c.logical), c.visual) << c.what;
}

TEST(VisualText, EveryCharacterSurvivesJoining) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string logical;
    std::string joined;
    std::string visual;
  } cases[] = {
      // A NUL (a name read from JSON "\u0000" or a raw M3U line) once cut the
      // text before it when a lam-alef shrank.
      {"NUL before a lam-alef", "قناة\0لا"s, "\uFED7\uFEE8\uFE8E\uFE93\0\uFEFB"s,
       "\uFEFB\0\uFE93\uFE8E\uFEE8\uFED7"s},
      {"NULs around lam-alefs", "\0لا\0سلام\0"s, "\0\uFEFB\0\uFEB3\uFEFC\uFEE1\0"s,
       "\0\uFEE1\uFEFC\uFEB3\0\uFEFB\0"s},
      // U+065C to U+065F are marks, not ICU's lam-alef codes.
      {"vowel sign dot below", "ب\u065Cب", "\uFE91\u065C\uFE90", "\uFE90\u065C\uFE91"},
      {"wavy hamza below on a lam-alef", "ل\u065Fا", "\uFEFB\u065F", "\u065F\uFEFB"},
      {"the four marks after a letter", "ب\u065C\u065D\u065E\u065F", "\uFE8F\u065C\u065D\u065E\u065F",
       "\u065F\u065E\u065D\u065C\uFE8F"},
      // Presentation forms in the text stay what they are.
      {"tatweel with fathatan kept", "ب\uFE71", "\uFE91\uFE71", "\uFE71\uFE91"},
      {"fatha combining", "بَب", "\uFE91\u064E\uFE90", "\uFE90\u064E\uFE91"},
      {"noncharacters after a lam-alef", "لا\uFFFF\uFFFE", "\uFEFB\uFFFF\uFFFE", "\uFFFE\uFFFF\uFEFB"},
      // The Arabic letter mark orders the digits after it, and is not drawn.
      {"Arabic letter mark", "\u061Cعربي 12", "\u061C\uFECB\uFEAE\uFE91\uFEF2 12",
       "12 \uFEF2\uFE91\uFEAE\uFECB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_arabic_letters(c.logical), c.joined) << c.what;
    EXPECT_EQ(visual_line(c.logical), c.visual) << c.what;
  }
}

TEST(VisualText, OnlyTextWithRightToLeftCharactersIsConverted) {
  for (const char* text : {"", "BBC One HD", "Straße Ωmega Первый", "Հայերեն", "日本語 한국어 ไทย", "हिन्दी বাংলা",
                           "ქართული ግዕዝ", "★ 📺 ✖"})
    EXPECT_FALSE(has_right_to_left(text)) << text;
  for (const char* text : {"עברית", "x عربي", "ܣܘܪܝܝܐ", "\u200Fabc", "\uFEFB", "\u202Eabc"})
    EXPECT_TRUE(has_right_to_left(text)) << text;
}

TEST(VisualText, AParagraphTakesItsFirstStrongDirection) {
  EXPECT_EQ(paragraph_direction("123 שלום"), TextDirection::RightToLeft);
  EXPECT_EQ(paragraph_direction("BBC عربي"), TextDirection::LeftToRight);
  EXPECT_EQ(paragraph_direction("« 123 »"), TextDirection::LeftToRight);
}

TEST(VisualText, RowsOfAWrappedParagraphFollowItsDirection) {
  VisualTextCache cache;
  const std::string_view joined = cache.joined("شبكة الجزيرة");
  EXPECT_EQ(joined, "\uFEB7\uFE92\uFEDC\uFE94 \uFE8D\uFEDF\uFEA0\uFEB0\uFEF3\uFEAE\uFE93");
  // A Latin word wrapped onto a row of its own still ends at the left of a
  // right-to-left paragraph.
  EXPECT_EQ(cache.row("HD.", TextDirection::RightToLeft, false), ".HD");
  EXPECT_EQ(cache.row("HD.", TextDirection::LeftToRight, false), "HD.");
  // A cut row ends in "…" where its reading ends.
  EXPECT_EQ(cache.row("שלום עולם", TextDirection::RightToLeft, true), "…םלוע םולש");
  EXPECT_EQ(cache.row("BBC עולם", TextDirection::LeftToRight, true), "BBC םלוע…");
}

TEST(VisualText, TheCacheHandsBackTextWithoutRightToLeftAsItIs) {
  VisualTextCache cache;
  const std::string latin = "A channel with a long name, drawn in every frame";
  EXPECT_EQ(cache.line(latin).data(), latin.data());
  EXPECT_EQ(cache.joined(latin).data(), latin.data());
  EXPECT_EQ(cache.row(latin, TextDirection::LeftToRight, false).data(), latin.data());
  EXPECT_EQ(cache.size(), 0u);

  const std::string hebrew = "ערוץ 12";
  const std::string_view first = cache.line(hebrew);
  EXPECT_EQ(first, "12 ץורע");
  EXPECT_EQ(cache.line(hebrew).data(), first.data());  // converted once
  EXPECT_EQ(cache.size(), 1u);
}

TEST(VisualText, TheCacheKeepsWhatTheLastFrameDrew) {
  VisualTextCache cache;
  for (size_t i = 0; i <= VisualTextCache::kKeep; ++i) cache.line("ערוץ " + std::to_string(i));
  cache.new_frame();  // every entry was used in the frame that ends
  EXPECT_EQ(cache.size(), VisualTextCache::kKeep + 1);
  const std::string_view kept = cache.line("ערוץ 7");
  cache.new_frame();
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.line("ערוץ 7").data(), kept.data());
}

}  // namespace
}  // namespace kerno
