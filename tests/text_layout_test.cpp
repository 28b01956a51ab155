// Rows of a label: cut between words, or between clusters when a word or a
// one-row label does not fit, never inside a cluster, the last one ending in
// "…" when the text goes on.

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>
#include <vector>

#include "text/layout.hpp"

namespace kerno {
namespace {

// One unit a character, none for a character that joins the one before it;
// "…" is one unit.
float units(std::string_view text) {
  float width = 0.0f;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    if (kind != U_GCB_EXTEND && kind != U_GCB_ZWJ) width += 1.0f;
  }
  return width;
}

RowMeasure unit_measure() {
  RowMeasure measure;
  measure.prefixes = [](std::string_view text, std::vector<float>& widths) {
    widths.assign(text.size() + 1, 0.0f);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    float sum = 0.0f;
    for (int32_t at = 0; at < length;) {
      const int32_t start = at;
      UChar32 c = 0;
      U8_NEXT(bytes, at, length, c);
      sum += units(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      widths[static_cast<size_t>(at)] = sum;
    }
  };
  measure.row = [](std::string_view row, bool ellipsis) { return units(row) + (ellipsis ? 1.0f : 0.0f); };
  return measure;
}

std::vector<std::string> row_texts(std::string_view text, const RowLayout& layout) {
  std::vector<std::string> rows;
  for (const LaidRow& row : layout.rows)
    rows.push_back(std::string(text.substr(row.begin, row.end - row.begin)) + (row.ellipsis ? "…" : ""));
  return rows;
}

TEST(TextLayout, RowsStartAndEndBetweenClusters) {
  struct Case {
    const char* what;
    std::string text;
    float width;
    int rows;
    std::vector<std::string> want;
  } cases[] = {
      {"a space that carries a mark stays with it", "Hello World \u0301again", 12, 3, {"Hello", "World \u0301again"}},
      {"a word with a marked space cut between clusters", "Hello World \u0301again", 8, 3,
       {"Hello", "World \u0301ag", "ain"}},
      {"spaces vanish at a wrap", "ab   cd", 3, 2, {"ab", "cd"}},
      {"one row cut anywhere, with its ellipsis", "abc def ghi", 5, 1, {"abc…"}},
      {"accents stay on their letters", "e\u0301e\u0301e\u0301", 2, 3, {"e\u0301e\u0301", "e\u0301"}},
      {"a flag is never halved", "🇩🇪🇫🇷🇬🇧", 3, 3, {"🇩🇪", "🇫🇷", "🇬🇧"}},
      {"a flag with its ellipsis", "🇩🇪🇫🇷🇬🇧", 3, 1, {"🇩🇪…"}},
      {"a cluster wider than the row stands alone", "👨\u200D👩\u200D👧x", 1, 3, {"👨\u200D👩\u200D👧", "x"}},
      {"empty paragraphs are rows", "ab\n\ncd", 10, 3, {"ab", "", "cd"}},
      {"paragraphs beyond the rows end in an ellipsis", "ab\ncd\nef", 10, 2, {"ab", "cd…"}},
      {"Hangul jamo stay one syllable", "\u1112\u1161\u11AB\u1100\u116E\u11A8", 1, 2,
       {"\u1112\u1161\u11AB", "\u1100\u116E\u11A8"}},
      {"a kana and its voicing mark", "か\u3099か\u3099か\u3099", 2, 1, {"か\u3099…"}},
      {"empty", "", 5, 2, {""}},
  };
  for (const Case& c : cases) {
    const RowLayout layout = lay_out_rows(c.text, c.width, c.rows, unit_measure());
    EXPECT_EQ(row_texts(c.text, layout), c.want) << c.what;
    EXPECT_EQ(layout.cut, !layout.rows.empty() && layout.rows.back().ellipsis) << c.what;
  }
}

// Rows measured on their own may come out wider than the whole line said:
// such a row gives back clusters until it fits.
TEST(TextLayout, ARowWiderOnItsOwnGivesBackClusters) {
  RowMeasure measure = unit_measure();
  measure.row = [](std::string_view row, bool ellipsis) {
    return units(row) + (ellipsis ? 1.0f : 0.0f) + (row.find('W') != std::string_view::npos ? 2.0f : 0.0f);
  };
  const std::string text = "aaaaWbbbb";
  const RowLayout layout = lay_out_rows(text, 6, 3, measure);
  EXPECT_EQ(row_texts(text, layout), (std::vector<std::string>{"aaaa", "Wbbb", "b"}));
}

// A text far longer than its rows is measured only as far as they reach.
TEST(TextLayout, ALongParagraphIsMeasuredAsFarAsItsRowsReach) {
  const std::string text(200'000, 'x');
  size_t measured = 0;
  RowMeasure measure = unit_measure();
  const auto prefixes = measure.prefixes;
  measure.prefixes = [&](std::string_view piece, std::vector<float>& widths) {
    measured += piece.size();
    prefixes(piece, widths);
  };
  const RowLayout layout = lay_out_rows(text, 40, 3, measure);
  ASSERT_EQ(layout.rows.size(), 3u);
  EXPECT_TRUE(layout.cut);
  EXPECT_LT(measured, 3'000u);
}

}  // namespace
}  // namespace kerno
