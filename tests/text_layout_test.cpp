// Rows of a label: cut between words, or between clusters when a word or a
// one-row label does not fit, never inside a cluster, the last one ending in
// "…" when the text goes on.

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/clusters.hpp"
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
      {"a cluster wider than the row gives way to an ellipsis", "👨\u200D👩\u200D👧x", 1, 3, {"…", "x"}},
      {"empty paragraphs are rows", "ab\n\ncd", 10, 3, {"ab", "", "cd"}},
      {"paragraphs beyond the rows end in an ellipsis", "ab\ncd\nef", 10, 2, {"ab", "cd…"}},
      {"Hangul jamo stay one syllable", "\u1112\u1161\u11AB\u1100\u116E\u11A8", 3, 2,
       {"\u1112\u1161\u11AB", "\u1100\u116E\u11A8"}},
      {"a kana and its voicing mark", "か\u3099か\u3099か\u3099", 2, 1, {"か\u3099…"}},
      {"empty", "", 5, 2, {""}},
      {"a space that closes a Prepend cluster stays with it", "ab\u0600 cd ef gh", 4, 3, {"ab\u0600 ", "cd", "ef…"}},
  };
  for (const Case& c : cases) {
    const RowLayout layout = lay_out_rows(c.text, c.width, c.rows, unit_measure());
    EXPECT_EQ(row_texts(c.text, layout), c.want) << c.what;
    EXPECT_EQ(layout.cut, std::any_of(layout.rows.begin(), layout.rows.end(), [](const LaidRow& row) {
                return row.ellipsis;
              })) << c.what;
  }
}

// A row holding a 'W' measures two units wider on its own than as part of
// the whole line, as kerning and shaping across a cut make real rows.
RowMeasure wider_alone_measure() {
  RowMeasure measure = unit_measure();
  measure.row = [](std::string_view row, bool ellipsis) {
    return units(row) + (ellipsis ? 1.0f : 0.0f) + (row.find('W') != std::string_view::npos ? 2.0f : 0.0f);
  };
  return measure;
}

// Rows measured on their own may come out wider than the whole line said:
// such a row gives back words, clusters only within a single word, and the
// last row ends in "…" when it cannot show the rest.
TEST(TextLayout, ARowWiderOnItsOwnGivesBackWordsThenClusters) {
  struct Case {
    const char* what;
    std::string text;
    float width;
    int rows;
    std::vector<std::string> want;
  } cases[] = {
      {"one word gives back clusters", "aaaaWbbbb", 6, 3, {"aaaa", "Wbbb", "b"}},
      {"a row of words gives back a word", "ab cdeWx", 8, 3, {"ab", "cdeWx"}},
      {"the last row marks what it cannot show", "cW", 2, 1, {"c…"}},
      {"the last of several rows too", "ab cW", 2, 2, {"ab", "c…"}},
  };
  for (const Case& c : cases) {
    const RowLayout layout = lay_out_rows(c.text, c.width, c.rows, wider_alone_measure());
    EXPECT_EQ(row_texts(c.text, layout), c.want) << c.what;
    EXPECT_EQ(layout.cut, std::any_of(layout.rows.begin(), layout.rows.end(), [](const LaidRow& row) {
                return row.ellipsis;
              })) << c.what;
  }
}

std::string repeated(std::string_view piece, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

// Long texts of several scripts at many widths and row limits: every row fits
// unless it holds one cluster, starts and ends between clusters, ends inside
// a word only when it holds no place to break, and "…" ends the last row
// exactly when text is left.
TEST(TextLayout, RowsBreakBetweenWordsWhileAWordFits) {
  const std::string texts[] = {
      "The server http://127.0.0.1:47899 refused the connection (http://127.0.0.1:47899: Connection refused). "
      "Try again later.",
      repeated("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor. ", 3'000),
      repeated("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4\u05D5 "
               "\u05E1\u05D9\u05E4\u05D5\u05E8. ",
               3'000),
      repeated("हिन्दी समाचार चैनल ", 20'000),
      "Wide Words With Wobbly Widths\nand a second WWW paragraph ab\u0600 cd",
      std::string(20'000, 'L'),
  };
  const RowMeasure measures[] = {unit_measure(), wider_alone_measure()};
  for (const std::string& text : texts) {
    std::vector<size_t> clusters, breaks;  // over the whole text: paragraphs end at '\n', itself a break
    clusters = grapheme_breaks(text);
    breaks = line_breaks(text);
    const auto among = [](const std::vector<size_t>& sorted, size_t at) {
      return std::binary_search(sorted.begin(), sorted.end(), at);
    };
    for (const RowMeasure& measure : measures)
      for (float width : {3.0f, 7.0f, 12.0f, 25.0f, 60.0f})
        for (int rows : {1, 3, 60}) {
          const RowLayout layout = lay_out_rows(text, width, rows, measure);
          const std::string what = text.substr(0, 30) + " at " + std::to_string(width) + ", rows " + std::to_string(rows);
          ASSERT_FALSE(layout.rows.empty()) << what;
          ASSERT_LE(layout.rows.size(), static_cast<size_t>(rows)) << what;
          for (size_t i = 0; i < layout.rows.size(); ++i) {
            const LaidRow& row = layout.rows[i];
            const std::string_view shown(text.data() + row.begin, row.end - row.begin);
            ASSERT_TRUE(among(clusters, row.begin) && among(clusters, row.end)) << what << ", row " << i;
            EXPECT_EQ(row.ellipsis, layout.cut && i + 1 == layout.rows.size()) << what << ", row " << i;
            const auto first = std::lower_bound(clusters.begin(), clusters.end(), row.begin);
            const auto last = std::lower_bound(clusters.begin(), clusters.end(), row.end);
            if (last - first > 1) {
              EXPECT_LE(measure.row(shown, row.ellipsis), width) << what << ", row " << i;
            }
            // A row that wraps inside a word holds no place where it could have
            // wrapped (but inside an address, which takes none of its own).
            bool in_address = false;
            for (size_t at = text.find("http://"); at != std::string::npos; at = text.find("http://", at + 1))
              in_address = in_address || (row.begin < text.find_first_of(" )", at) && row.end > at);
            if (i + 1 < layout.rows.size() && !row.ellipsis && text[row.end] != '\n' &&
                !among(breaks, layout.rows[i + 1].begin) && !in_address) {
              const auto inside = std::upper_bound(breaks.begin(), breaks.end(), row.begin);
              EXPECT_TRUE(inside == breaks.end() || *inside > row.end) << what << ", row " << i << ": " << shown;
            }
          }
          // Shown to its end but for the spaces at a wrap, unless it ends in "…".
          const size_t left = text.find_first_not_of(layout.cut ? " \n" : " ", layout.rows.back().end);
          EXPECT_EQ(left != std::string::npos, layout.cut) << what;
        }
  }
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

// An address keeps scheme://host:port on one row, and its whole self where it
// fits one; a longer one breaks only after its server.
TEST(TextLayout, AnAddressIsNotBrokenInsideItsServer) {
  const struct {
    std::string text;
    float width;
    std::string kept;
  } cases[] = {
      {"Couldn't reach the server (http://127.0.0.1:47899: Connection refused).", 30.0f, "(http://127.0.0.1:47899:"},
      {"The update is at https://downloads.example.org/files/Kerno-Setup-0.9.0.exe today", 60.0f,
       "https://downloads.example.org/files/Kerno-Setup-0.9.0.exe"},
      {"The update is at https://downloads.example.org/files/Kerno-Setup-0.9.0.exe today", 40.0f,
       "https://downloads.example.org/"},
      {"Server “http://not a url at all” failed", 30.0f, "“http://not"},
  };
  for (const auto& [text, width, kept] : cases) {
    const std::vector<std::string> rows = row_texts(text, lay_out_rows(text, width, 10, unit_measure()));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const std::string& row) { return row.find(kept) != std::string::npos; }))
        << kept << " at " << width << ": " << ::testing::PrintToString(rows);
  }
}

// A cluster wider than its row shows as "…" and the block counts as cut; the
// start of a longer text ends in "…" on its last row, however few.
TEST(TextLayout, WhatARowCannotShowEndsInAnEllipsis) {
  std::string people = "\U0001F9D1";
  for (int i = 1; i < 51; ++i) people += "\u200D\U0001F9D1";
  const struct {
    std::string text;
    int rows;
    bool goes_on;
    std::vector<std::string> shown;
  } cases[] = {
      {people, 1, false, {"…"}},
      {people, 3, false, {"…"}},
      {"Film " + people + " by all", 1, false, {"Film…"}},
      {"Film " + people + " by all", 3, false, {"Film", "…", "by all"}},
      {"Short", 3, true, {"Short…"}},
      {"Two words", 3, true, {"Two words…"}},
      {"", 1, true, {"…"}},
  };
  for (const auto& [text, rows, goes_on, shown] : cases) {
    const RowLayout layout = lay_out_rows(text, 20.0f, rows, unit_measure(), goes_on);
    EXPECT_EQ(row_texts(text, layout), shown) << text.substr(0, 12) << ", " << rows << " rows";
    EXPECT_TRUE(layout.cut) << text.substr(0, 12);
  }
}

}  // namespace
}  // namespace kerno
