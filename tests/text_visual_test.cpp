// Right-to-left text as it is laid out: direction runs in the order they are
// drawn, pieces of one face, and what HarfBuzz makes of each run with the
// Arabic face the program draws with.

#include <gtest/gtest.h>

#include <hb.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "text/clusters.hpp"
#include "text/visual.hpp"

namespace kerno {
namespace {

using namespace std::string_literals;
constexpr auto L = TextDirection::LeftToRight;
constexpr auto R = TextDirection::RightToLeft;

// The runs, taken in the order of the text, follow one another from its
// first byte to its last: every byte is in exactly one.
void expect_every_byte_once(std::string_view text, std::vector<DirectionRun> runs, const std::string& what) {
  // The runs arrive in drawing order, so right-to-left runs come reversed; sorting a copy by
  // `begin` puts them back in text order before checking coverage.
  std::sort(runs.begin(), runs.end(), [](const DirectionRun& a, const DirectionRun& b) { return a.begin < b.begin; });
  size_t at = 0;
  for (const DirectionRun& run : runs) {
    // Each run must start exactly where the previous one ended, so there are no gaps and no
    // overlaps.
    EXPECT_EQ(run.begin, at) << what;
    // An empty run fails here, so a byte cannot be "covered" by a zero-length run.
    EXPECT_LT(run.begin, run.end) << what;
    at = run.end;
  }
  // For empty text with no runs, `at` stays 0 and this still holds.
  EXPECT_EQ(at, text.size()) << what;
}

TEST(VisualText, RunsAreInTheOrderTheyAreSeen) {
  struct Case {
    const char* what;
    std::string text;
    TextDirection paragraph;
    // Listed left to right as seen. For "ערוץ 12 חדשות" in a right-to-left paragraph, the last
    // Hebrew word is leftmost, then "12", then the first word.
    std::vector<std::pair<std::string, TextDirection>> runs;  // from the left
  } cases[] = {
      {"Latin untouched", "Das Erste HD", L, {{"Das Erste HD", L}}},
      {"Latin in a right-to-left paragraph", "Das Erste HD", R, {{"Das Erste HD", L}}},
      {"Hebrew", "עברית", R, {{"עברית", R}}},
      {"Latin prefix stays first", "BBC عربي", L, {{"BBC ", L}, {"عربي", R}}},
      {"Latin around Arabic", "BBC 1 عربي HD", L, {{"BBC 1 ", L}, {"عربي", R}, {" HD", L}}},
      {"Latin after Arabic, right-to-left line", "عربي BBC", R, {{"BBC", L}, {"عربي ", R}}},
      {"number inside Hebrew", "ערוץ 12 חדשות", R, {{" חדשות", R}, {"12", L}, {"ערוץ ", R}}},
      {"number after Arabic", "قناة 123", R, {{"123", L}, {"قناة ", R}}},
      {"brackets stay in their run", "(אב)", R, {{"(אב)", R}}},
      {"right-to-left override", "\u202Eabc\u202C", L, {{"\u202Eabc", R}, {"\u202C", L}}},
      {"Arabic letter mark orders the digits", "\u061Cعربي 12", R, {{"12", L}, {"\u061Cعربي ", R}}},
      {"flag beside Arabic", "عربي 🇩🇪", R, {{"🇩🇪", L}, {"عربي ", R}}},
      {"an ill-formed byte is one character", "\xFFعربي", L, {{"\xFF", L}, {"عربي", R}}},
      {"NUL inside Arabic", "قناة\0لا"s, R, {{"قناة\0لا"s, R}}},
      {"empty", "", L, {}},
  };
  for (const Case& c : cases) {
    const std::vector<DirectionRun> runs = direction_runs(c.text, c.paragraph);
    std::vector<std::pair<std::string, TextDirection>> seen;
    // Runs are byte ranges, so the NUL case, built with the `s` literal, keeps its embedded NUL in
    // both the text and the expected run.
    for (const DirectionRun& run : runs) seen.emplace_back(c.text.substr(run.begin, run.end - run.begin), run.direction);
    EXPECT_EQ(seen, c.runs) << c.what;
    expect_every_byte_once(c.text, runs, c.what);
  }
}

// `starts` has one more entry than `faces`: cluster i spans starts[i]..starts[i+1] and uses
// faces[i]. Neighbouring clusters with the same face merge into one piece, so faces 1 1 2 1 give
// [0,4), [4,6), [6,8). A run starting at byte 3 gets [3,4) with the face of cluster [2,4).
TEST(VisualText, ARunIsCutWhereTheFaceChanges) {
  // Clusters of two bytes each, faces 1 1 2 1.
  const std::vector<size_t> starts = {0, 2, 4, 6, 8};
  const std::vector<uint16_t> faces = {1, 1, 2, 1};
  struct Case {
    const char* what;
    DirectionRun run;
    std::vector<FacePiece> pieces;  // from the left
  } cases[] = {
      {"left to right", {0, 8, L}, {{0, 4, 1}, {4, 6, 2}, {6, 8, 1}}},
      {"right to left, from its end", {0, 8, R}, {{6, 8, 1}, {4, 6, 2}, {0, 4, 1}}},
      {"a run inside the line", {2, 6, L}, {{2, 4, 1}, {4, 6, 2}}},
      {"a run that starts inside a cluster", {3, 8, R}, {{6, 8, 1}, {4, 6, 2}, {3, 4, 1}}},
  };
  std::vector<FacePiece> pieces;
  for (const Case& c : cases) {
    face_pieces(c.run, starts, faces, pieces);
    EXPECT_EQ(pieces, c.pieces) << c.what;
  }
}

// Noto Sans Arabic, the face the program draws Arabic with (the build
// compiles in the same file).
class ArabicFace : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed read becomes an empty string, which the next assertion reports.
    bytes_ = platform::read_whole_file(KERNO_ARABIC_FACE).value_or("");
    ASSERT_FALSE(bytes_.empty()) << KERNO_ARABIC_FACE;
    // The blob points at `bytes_` read-only and has no release callback, so `bytes_` must outlive
    // `font_`. As a member it does.
    hb_blob_t* blob = hb_blob_create(bytes_.data(), static_cast<unsigned>(bytes_.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    font_ = hb_font_create(face);
    // The font holds its own reference to the face, and the face to the blob, so dropping the
    // local handles leaves `font_` as their only owner.
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  void TearDown() override {
    hb_buffer_destroy(buffer_);
    hb_font_destroy(font_);
  }

  uint32_t glyph_of(char32_t c) const {
    // Starts at 0 because the lookup's result is not checked, so a character the face does not map
    // yields glyph 0.
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font_, c, &glyph);
    return glyph;
  }

  std::string bytes_;
  hb_font_t* font_ = nullptr;
  // One buffer, created with the fixture, is reused by every shaping call in a test.
  hb_buffer_t* buffer_ = hb_buffer_create();
};

char32_t character_at(std::string_view text, size_t at) {
  auto i = static_cast<int32_t>(at);
  UChar32 c = 0;
  // `U8_NEXT` gives a negative value for an ill-formed sequence. Cast to char32_t, it matches
  // neither U+061C nor an alef.
  U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
  return static_cast<char32_t>(c);
}

bool contains(const std::vector<uint32_t>& values, size_t value) {
  return std::ranges::find(values, value) != values.end();
}

// The four alefs that join a preceding lam into one ligature glyph.
bool is_alef(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

// Each run of a name shaped as the program shapes it: nothing is lost
// before a NUL, U+065C–U+065F stay marks, presentation forms in the text
// keep their own glyphs, and the Arabic letter mark is not drawn.
TEST_F(ArabicFace, EveryCharacterOfARunIsDrawn) {
  struct Case {
    const char* what;
    std::string text;
    size_t lam_alefs;       // ligature glyphs expected
    std::u32string drawn;   // characters whose own glyphs must be among those drawn
  } cases[] = {
      {"NUL before a lam-alef", "قناة\0لا"s, 1, U""},
      {"NULs around lam-alefs", "\0لا\0سلام\0"s, 2, U""},
      {"vowel sign dot below between letters", "ب\u065Cب", 0, U"\u065C"},
      {"lam followed by a vowel sign dot below", "ل\u065C", 0, U"\u065C"},
      {"wavy hamza below on a lam-alef", "ل\u065Fا", 1, U"\u065F"},
      {"the four marks after a letter", "ب\u065C\u065D\u065E\u065F", 0, U"\u065C\u065D\u065E\u065F"},
      {"tatweel with fathatan kept", "ب\uFE71", 0, U"\uFE71"},
      {"fatha", "بَب", 0, U"\u064E"},
      {"noncharacters after a lam-alef", "لا\uFFFF\uFFFE", 1, U""},
      {"Arabic letter mark", "\u061Cعربي 12", 0, U"12"},
  };
  std::vector<uint32_t> ligatures;
  // U+FEF5–U+FEFC are the isolated and final lam-alef presentation forms, two for each alef above.
  // Their nominal glyphs are the ligature glyphs counted below.
  for (char32_t c = 0xFEF5; c <= 0xFEFC; ++c) ligatures.push_back(glyph_of(c));
  for (const Case& c : cases) {
    // The paragraph direction comes from the text itself, as when a name is drawn.
    const std::vector<DirectionRun> runs = direction_runs(c.text, paragraph_direction(c.text));
    expect_every_byte_once(c.text, runs, c.what);
    std::vector<uint32_t> clusters, ids;
    for (const DirectionRun& run : runs) {
      // Each run is shaped alone, with the script of its first script run.
      shape_piece(font_, buffer_, c.text, run.begin, run.end, run.direction,
                  script_runs(c.text, run.begin, run.end).front().script);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
      // Asks for the same buffer's length again, so `count` is unchanged.
      const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer_, &count);
      for (unsigned g = 0; g < count; ++g) {
        // Clusters are byte offsets into the whole text, so every glyph must point inside its own
        // run.
        EXPECT_GE(info[g].cluster, run.begin) << c.what;
        EXPECT_LT(info[g].cluster, run.end) << c.what;
        clusters.push_back(info[g].cluster);
        ids.push_back(info[g].codepoint);
        // The Arabic letter mark may get a glyph, but that glyph must take no room and leave no
        // ink.
        if (character_at(c.text, info[g].cluster) == 0x061C) {
          hb_glyph_extents_t ink{};
          hb_font_get_glyph_extents(font_, info[g].codepoint, &ink);
          EXPECT_EQ(position[g].x_advance, 0) << c.what << ": the Arabic letter mark takes room";
          EXPECT_TRUE(ink.width == 0 && ink.height == 0) << c.what << ": the Arabic letter mark is drawn";
        }
      }
    }
    // Each grapheme cluster is drawn by glyphs of its own, but the alef a
    // lam-alef ligature takes into its lam's.
    const std::vector<size_t> starts = grapheme_breaks(c.text);
    // The last break is the end of the text and starts no cluster, so it is not checked.
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      // In "لا" the breaks are 0, 2, 4; the alef at byte 2 follows the lam at 0, so its glyph
      // belongs to the lam's cluster and is skipped.
      if (i > 0 && is_alef(character_at(c.text, starts[i])) && character_at(c.text, starts[i - 1]) == 0x0644)
        continue;
      EXPECT_TRUE(contains(clusters, starts[i]))
          << c.what << ": nothing drawn for the character at byte " << starts[i];
    }
    // Counts glyphs that are lam-alef ligatures. In "NULs around lam-alefs", both pairs must still
    // join despite the NULs around them.
    EXPECT_EQ(static_cast<size_t>(std::ranges::count_if(ids, [&](uint32_t id) { return contains(ligatures, id); })),
              c.lam_alefs)
        << c.what;
    // For "Arabic letter mark" this requires the nominal glyphs of '1' and '2' among those drawn.
    for (char32_t kept : c.drawn)
      EXPECT_TRUE(contains(ids, glyph_of(kept)))
          << c.what << ": U+" << std::hex << static_cast<unsigned>(kept) << " lost its glyph";
  }
}

TEST(VisualText, OnlyTextWithRightToLeftCharactersMoves) {
  // Scripts with no right-to-left letters, including Indic and Southeast Asian ones with complex
  // shaping.
  for (const char* text : {"", "BBC One HD", "Straße Ωmega Первый", "Հայերեն", "日本語 한국어 ไทย", "हिन्दी বাংলা",
                           "ქართული ግዕዝ", "★ 📺 ✖"})
    EXPECT_FALSE(has_right_to_left(text)) << text;
  // Hebrew, Arabic, Syriac, a right-to-left mark, an Arabic presentation form and a right-to-left
  // override: each one alone makes the text right-to-left.
  for (const char* text : {"עברית", "x عربي", "ܣܘܪܝܝܐ", "\u200Fabc", "\uFEFB", "\u202Eabc"})
    EXPECT_TRUE(has_right_to_left(text)) << text;
}

TEST(VisualText, AParagraphTakesItsFirstStrongDirection) {
  // Digits are not strong, so the Hebrew word decides the direction.
  EXPECT_EQ(paragraph_direction("123 שלום"), TextDirection::RightToLeft);
  EXPECT_EQ(paragraph_direction("BBC عربي"), TextDirection::LeftToRight);
  // Guillemets and digits are not strong either; with no strong character at all, the paragraph is
  // left-to-right.
  EXPECT_EQ(paragraph_direction("« 123 »"), TextDirection::LeftToRight);
}

}  // namespace
}  // namespace kerno
