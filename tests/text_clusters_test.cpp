// Which text needs shaping, and where text may be cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/clusters.hpp"

namespace kerno {
namespace {

TEST(TextClusters, OnlyTextThatNeedsShapingIsShaped) {
  // Every character a cluster of its own, none that turns, joins or is a picture.
  for (const char* text : {"", "BBC One HD", "Straße Ωmega Первый", "Հայերեն", "日本語 한국어", "ქართული ግዕዝ",
                           "★ ✖ ⚙ ℹ", "café", "ไทย", "ᴴᴰ ʀᴀᴡ", "\uFDD0\uE88A Home"})
    EXPECT_FALSE(needs_shaping(text)) << text;
  for (const char* text : {"हिन्दी", "বাংলা", "தமிழ்", "ข่าว", "x عربي", "עברית", "e\u0301", "🇩🇪 Deutschland",
                           "📺 TV", "⚽ Sport", "1\uFE0F\u20E3", "a\u200Db", "\u200Fabc", "ខ្មែរ", "မြန်မာ",
                           // Outside any block a table of ranges named:
                           "\u1112\u1161\u11AB", "か\u3099", "\u2DE0x", "a\u302A", "\U00016F51\U00016F8F",
                           // A provider's private-use character, a joining letter of another block.
                           "\uE88A Home", "\uFDD0x\uE88A", "\u07CA\u07CB"})
    EXPECT_TRUE(needs_shaping(text)) << text;
}

// Text cut for drawing ends between clusters, whatever its length.
TEST(TextClusters, DrawableTextIsCutBetweenClusters) {
  EXPECT_EQ(drawable_text("short", 16), "short");
  EXPECT_EQ(drawable_text("e\u0301e\u0301e\u0301", 5), "e\u0301");
  EXPECT_EQ(drawable_text("🇩🇪🇫🇷", 12), "🇩🇪");
  // A cluster longer than the limit is never cut: it goes whole, and with
  // nothing before it nothing is left.
  std::string marks = "a";
  for (int i = 0; i < 100; ++i) marks += "\u0301";
  EXPECT_EQ(drawable_text(marks, 10), "");
  EXPECT_EQ(drawable_text("Opening " + marks, 30), "Opening ");
  const std::string long_name(1 << 20, 'x');
  EXPECT_EQ(drawable_text(long_name).size(), kMaxDrawnBytes);
}

// Long runs of flags, families, marked letters and conjuncts cut at every
// offset near the limit: the cut is the last cluster boundary before it,
// however far back the run that pairs the flags began.
TEST(TextClusters, TheDrawingCutNeverSplitsACluster) {
  const auto run_of = [](std::string_view piece) {
    std::string text;
    while (text.size() < kMaxDrawnBytes + 200) text += piece;
    return text;
  };
  const std::string runs[] = {
      run_of("🇫🇷"),
      run_of("👨\u200D👩\u200D👧"),
      run_of("👨\u200D👩\u200D👧🇩🇪"),
      run_of("e\u0301\u0302"),
      run_of("क्षि "),
      run_of("\u1112\u1161\u11AB"),
      run_of("\u0600 a"),
      run_of("\u0E01\u0E33\u0E48"),  // Thai: a mark, then a consonant that might have joined it
      "a" + run_of("\u0301"),        // one cluster far longer than the limit
      run_of("\U0001F9D1\u200D"),    // one chain of joined people
  };
  for (size_t r = 0; r < std::size(runs); ++r)
    for (size_t lead = 0; lead < 8; ++lead) {
      const std::string& run = runs[r];
      const std::string text = std::string(lead, 'x') + run;
      const std::vector<size_t> clusters = grapheme_breaks(text);
      for (size_t limit = kMaxDrawnBytes - 40; limit <= kMaxDrawnBytes; ++limit) {
        const size_t last_fit = *--std::upper_bound(clusters.begin(), clusters.end(), limit);
        ASSERT_EQ(drawable_text(text, limit).size(), last_fit) << "run " << r << " after " << lead << ", limit " << limit;
      }
    }
}

// A quoted name is shortened so that the sentence around it still shows:
// cut between clusters, ending in "…"; a short name stays as it is.
TEST(TextClusters, ANameInASentenceIsShortenedBetweenClusters) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  std::string families;
  for (int i = 0; i < 60; ++i) families += family;
  const struct {
    std::string name, shown;
  } cases[] = {
      {"BBC One HD", "BBC One HD"},
      {std::string(300, 'x'), std::string(kNameInSentenceClusters, 'x') + "\u2026"},
      {std::string(40, 'x') + "        " + std::string(20, 'y'), std::string(40, 'x') + "\u2026"},
      // Ten families fill the room of 48 clusters of four bytes.
      {families, families.substr(0, 10 * family.size()) + "\u2026"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(name_in_sentence(name), shown) << name.substr(0, 20);
  // A cluster longer than the room goes whole.
  std::string marked = "x";
  for (int i = 0; i < 400; ++i) marked += "\u0301";
  EXPECT_EQ(name_in_sentence("ab" + marked), "ab\u2026");
}

TEST(TextClusters, EmojiByDefaultAreThoseDrawnAsPictures) {
  for (char32_t c : {U'\U0001F4FA', U'\u26BD', U'\U0001F1E9', U'\u2B50'}) EXPECT_TRUE(emoji_by_default(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'\u2605', U'\u2699', U'A', U'1', U'\u2139'}) EXPECT_FALSE(emoji_by_default(c)) << static_cast<unsigned>(c);
}

TEST(TextClusters, GraphemeClustersKeepMarksFlagsAndSequencesWhole) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> breaks;
  } cases[] = {
      {"empty", "", {0}},
      {"Latin", "ab", {0, 1, 2}},
      {"combining accent", "e\u0301x", {0, 3, 4}},
      {"Devanagari i-sign with its consonant", "हि", {0, 6}},
      {"Tamil vowel sign with its consonant", "செய", {0, 6, 9}},
      {"Thai mark", "ข่า", {0, 6, 9}},
      {"two flags", "🇩🇪🇫🇷", {0, 8, 16}},
      {"ZWJ family", "👨\u200D👩\u200D👧", {0, 18}},
      {"keycap", "1\uFE0F\u20E3a", {0, 7, 8}},
      {"skin tone", "👍🏽!", {0, 8, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(grapheme_breaks(c.text), c.breaks) << c.what;
}

// Text whose characters are clusters of their own has its clusters found by
// the break iterator at every character (CR LF aside); all other text has
// one of more characters.
TEST(TextClusters, TextWhoseEveryCharacterIsAClusterIsToldApart) {
  const auto character_starts = [](const std::string& text) {
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); ++at)
      if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && !(at > 0 && text[at - 1] == '\r' && text[at] == '\n'))
        starts.push_back(at);
    starts.push_back(text.size());
    return starts;
  };
  for (const std::string text : {"", "BBC One HD", "a\r\nb", "Straße Ωmega Первый", "ñandú", "日本語 テレビ",
                                 "Հայերեն", "★ ✖ ⚙", "📺 TV", "한국어"}) {
    EXPECT_TRUE(each_character_a_cluster(text)) << text;
    EXPECT_EQ(grapheme_breaks(text), character_starts(text)) << text;
  }
  for (const std::string text : {"e\u0301cole", "हिन्दी", "ข่าว", "🇩🇪", "👍🏽", "a\u200Db", "1\uFE0F\u20E3",
                                 "\u1100\u1161", "\u0600\u0661", "a\xFF" "b"}) {
    EXPECT_FALSE(each_character_a_cluster(text)) << text;
  }
}

TEST(TextClusters, LinesBreakBetweenWordsThaiWordsIncluded) {
  EXPECT_EQ(line_breaks("ab cd"), (std::vector<size_t>{3, 5}));
  EXPECT_EQ(line_breaks(""), (std::vector<size_t>{0}));
  // Thai has no spaces between words: the dictionary finds them.
  const std::string thai = "ข่าววันนี้";
  const std::vector<size_t> breaks = line_breaks(thai);
  EXPECT_GT(breaks.size(), 1u);
  EXPECT_EQ(breaks.back(), thai.size());
}

}  // namespace
}  // namespace kerno
