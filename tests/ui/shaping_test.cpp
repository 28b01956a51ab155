// Shaped text: the glyphs drawn and their places are HarfBuzz's own for the
// same face and size, emoji are pictures in their own colours, cuts never
// split a cluster, and a face that lacks a character hands it to the next.

#include <gtest/gtest.h>

#include <hb-ot.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "text/clusters.hpp"
#include "text/visual.hpp"
#include "theme/assets.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

// Maps a face index to the name the test cases use; any index not listed is a script face counted
// from kFirstScriptFace.
std::string face_name(uint16_t face) {
  switch (face) {
    case kInterRegular: return "Inter";
    case kInterSemiBold: return "Inter SemiBold";
    case kSymbola: return "Symbola";
    case kEmoji: return "Emoji";
    case kIcons: return "Icons";
    case kLatinSans: return "Noto Sans";
    case kLatinSansBold: return "Noto Sans Bold";
    default: {
      // Indices past the last script face wrap round with the modulo and get " Bold", so with N
      // script faces the index kFirstScriptFace+N+2 names script 2 in bold.
      const size_t script = face - kFirstScriptFace;
      return std::string(script_face_name(script % script_face_count())) +
             (script >= script_face_count() ? " Bold" : "");
    }
  }
}

// One glyph of the reference shaping: its id and its place in pixels, x measured from the start of
// the shaped range.
struct Reference {
  uint32_t id;
  float x, y;
};

// HarfBuzz on its own: text[begin, end) in `bytes` at an em of `em` pixels.
std::vector<Reference> harfbuzz(std::span<const unsigned char> bytes, std::string_view text, size_t begin, size_t end,
                                float em, bool right_to_left) {
  // The blob is read-only and points at the caller's bytes, so `bytes` must stay alive until the
  // blob is destroyed at the end.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  // HarfBuzz works in 26.6 fixed point, so the scale is the em times 64; at em 14 it is 896, and
  // an x_advance of 512 units comes back as 8 px.
  const int scale = static_cast<int>(std::lround(em * 64.0f));
  hb_font_set_scale(font, scale, scale);
  hb_buffer_t* buffer = hb_buffer_create();
  // The whole text is passed as context, and only [begin, end) is shaped, so glyphs at a piece's
  // edges see their neighbours as they would in the full line.
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                     static_cast<int>(end - begin));
  // Script and language are guessed from the text, and then the direction is set explicitly so
  // that it matches the paragraph's direction.
  hb_buffer_guess_segment_properties(buffer);
  hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<Reference> glyphs;
  float pen = 0.0f;
  for (unsigned i = 0; i < count; ++i) {
    // Each glyph's x is the running pen plus its own offset, and its y is the offset alone; the
    // pen then moves by the advance.
    glyphs.push_back({info[i].codepoint, pen + static_cast<float>(position[i].x_offset) / 64.0f,
                      static_cast<float>(position[i].y_offset) / 64.0f});
    pen += static_cast<float>(position[i].x_advance) / 64.0f;
  }
  // The objects are released in the reverse order of their creation.
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return glyphs;
}

class Shaping : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every character no face can draw is recorded, so the tests can require none or count how
    // often one is reported.
    fonts_.on_missing_glyph([this](char32_t c) { missing_.push_back(static_cast<unsigned>(c)); });
  }

  TextShaper& shaper() { return fonts_.shaper(); }

  // Draws `text` in one frame at (20, 20) and returns the glyph quads drawn from the shaper's
  // texture in that frame.
  std::vector<testing::GlyphQuad> paint(std::string_view text, float size, ImU32 colour) {
    ui_.frame([&] {
      testing::in_window(
          [&] { paint_text(ImGui::GetWindowDrawList(), ImVec2(20, 20), Anchor::LeftTop, text, size, colour); });
    });
    return testing::glyph_quads(shaper().texture());
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
  std::vector<unsigned> missing_;
};

TEST_F(Shaping, GlyphsAndPlacesAreHarfBuzzsForTheSameFaceAndSize) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> faces;  // of the pieces, left to right
  } cases[] = {
      {"Devanagari conjunct", "स्टार भारत", {"Devanagari", "Inter", "Devanagari"}},
      {"Devanagari i-sign", "हिन्दी", {"Devanagari"}},
      {"Bengali", "বাংলা সংবাদ", {"Bengali", "Inter", "Bengali"}},
      {"Tamil pre-base vowel", "செய்திகள்", {"Tamil"}},
      {"Tamil", "கலைஞர்", {"Tamil"}},
      {"Thai marks", "ข่าวสามมิติ", {"Thai"}},
      {"Arabic ligatures", "سلام الله", {"Arabic", "Inter", "Arabic"}},
      {"Urdu", "اردو خبریں", {"Arabic", "Inter", "Arabic"}},
      {"flag", "🇩🇪 Deutschland", {"Emoji", "Inter"}},
      {"ZWJ family", "👨\u200D👩\u200D👧", {"Emoji"}},
      {"keycap", "1\uFE0F\u20E3 Sport", {"Emoji", "Inter"}},
      {"skin tone", "👍🏽", {"Emoji"}},
  };
  // Every case is shaped at two sizes, and each line is compared with HarfBuzz shaping the same
  // text in the same face.
  for (float size : {14.0f, 22.0f})
    for (const Case& c : cases) {
      const std::string_view text = c.text;
      const ShapedLine& line = shaper().line(text, FontFace::Regular, size);
      const bool right_to_left = paragraph_direction(text) == TextDirection::RightToLeft;
      ASSERT_FALSE(line.glyphs.empty()) << c.what;
      std::vector<std::string> faces;
      float pen = 0.0f;
      // Splits the line into pieces, each a run of consecutive glyphs in one face, and records the
      // lowest and highest cluster in the run.
      for (size_t start = 0; start < line.glyphs.size();) {
        const uint16_t face = line.glyphs[start].face;
        size_t end = start;
        uint32_t low = UINT32_MAX, high = 0;
        while (end < line.glyphs.size() && line.glyphs[end].face == face) {
          low = std::min(low, line.glyphs[end].cluster);
          high = std::max(high, line.glyphs[end].cluster);
          ++end;
        }
        // The piece's text: from its first cluster to the next cluster of the line.
        size_t piece_end = text.size();
        // The piece ends at the smallest cluster above its highest one anywhere in the line, or at
        // the end of the text when there is none; this also works for right-to-left lines, where
        // clusters fall from left to right.
        for (const ShapedGlyph& glyph : line.glyphs)
          if (glyph.cluster > high) piece_end = std::min<size_t>(piece_end, glyph.cluster);
        // The reference starts its pen at zero for each piece, so the comparisons below subtract
        // `pen`, the advances of all earlier pieces.
        const std::vector<Reference> want =
            harfbuzz(shaper().face_bytes(face), text, low, piece_end, shaper().em_pixels(size, face), right_to_left);
        ASSERT_EQ(want.size(), end - start) << c.what << " in " << face_name(face);
        for (size_t i = 0; i < want.size(); ++i) {
          const ShapedGlyph& drawn = line.glyphs[start + i];
          EXPECT_EQ(drawn.id, want[i].id) << c.what << " glyph " << i;
          EXPECT_NE(drawn.id, 0u) << c.what << " glyph " << i;
          // The tolerance is 1/64 px, one unit of HarfBuzz's fixed point.
          EXPECT_NEAR(drawn.x - pen, want[i].x, 1.0f / 64.0f) << c.what << " glyph " << i;
          EXPECT_NEAR(drawn.y, want[i].y, 1.0f / 64.0f) << c.what << " glyph " << i;
        }
        // The pen moves past the whole piece before the next one, and at the end it must equal the
        // line's width.
        for (size_t i = start; i < end; ++i) pen += line.glyphs[i].advance;
        faces.push_back(face_name(face));
        start = end;
      }
      EXPECT_EQ(faces, c.faces) << c.what;
      EXPECT_NEAR(line.width, pen, 0.01f) << c.what;
    }
  // None of these texts may contain a character that no face can draw.
  EXPECT_TRUE(missing_.empty());
}

// Names as some systems pass them on, decomposed: drawn with the glyphs
// HarfBuzz gives their composed form, in the same face.
TEST_F(Shaping, DecomposedNamesGiveTheGlyphsOfComposedOnes) {
  // Converts UTF-8 to UTF-16, normalises it to NFC or NFD, and converts back. UTF-16 needs at most
  // one unit per UTF-8 byte, the normalised buffer allows for decomposition to grow the text, and
  // each UTF-16 unit takes at most three UTF-8 bytes.
  const auto normalised = [](std::string_view text, bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = composed ? unorm2_getNFCInstance(&status) : unorm2_getNFDInstance(&status);
    std::u16string wide(text.size() * 2 + 8, u'\0'), out(text.size() * 4 + 8, u'\0');
    int32_t length = 0;
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    const int32_t made = unorm2_normalize(form, wide.data(), length, out.data(), static_cast<int32_t>(out.size()), &status);
    std::string bytes(static_cast<size_t>(made) * 3 + 4, '\0');
    int32_t written = 0;
    u_strToUTF8(bytes.data(), static_cast<int32_t>(bytes.size()), &written, out.data(), made, &status);
    // ICU calls do nothing when `status` already holds an error, so this single check covers all
    // three steps.
    EXPECT_TRUE(U_SUCCESS(status)) << text;
    bytes.resize(static_cast<size_t>(written));
    return bytes;
  };
  struct Case {
    const char* what;
    const char* name;
    std::string face;
  } cases[] = {
      {"Hangul in conjoining jamo", "한국어", "CJK"},          {"Hangul", "방송", "CJK"},
      {"kana with the voiced mark", "がぎぐげご", "CJK"},      {"katakana", "テレビ", "CJK"},
      {"Vietnamese stacked marks", "Tiếng", "Inter"},          {"Vietnamese", "Việt", "Inter"},
      {"Greek tonos", "Ελληνική", "Inter"},                    {"Greek", "Τηλεόραση", "Inter"},
      {"Tamil two-part vowel", "கொடி", "Tamil"},               {"Tamil", "தொலைக்காட்சி", "Tamil"},
  };
  for (const float size : {14.0f, 22.0f})
    for (const Case& c : cases) {
      const std::string composed = normalised(c.name, true), decomposed = normalised(c.name, false);
      // A name whose two forms are equal would not test decomposition, so it stops the case.
      ASSERT_NE(composed, decomposed) << c.what;
      EXPECT_TRUE(needs_shaping(decomposed)) << c.what;
      const ShapedLine& line = shaper().line(decomposed, FontFace::Regular, size);
      ASSERT_FALSE(line.glyphs.empty()) << c.what;
      // The whole decomposed line must stay in the face of its first glyph and match HarfBuzz's
      // glyphs for the composed text one for one.
      const uint16_t face = line.glyphs.front().face;
      EXPECT_EQ(face_name(face), c.face) << c.what;
      const std::vector<Reference> want =
          harfbuzz(shaper().face_bytes(face), composed, 0, composed.size(), shaper().em_pixels(size, face), false);
      ASSERT_EQ(line.glyphs.size(), want.size()) << c.what;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(line.glyphs[i].face, face) << c.what << " glyph " << i;
        EXPECT_EQ(line.glyphs[i].id, want[i].id) << c.what << " glyph " << i;
        // The reference starts at x = 0 and the line has one piece, so positions are compared
        // directly, with no pen offset.
        EXPECT_NEAR(line.glyphs[i].x, want[i].x, 1.0f / 64.0f) << c.what << " glyph " << i;
        EXPECT_NEAR(line.glyphs[i].y, want[i].y, 1.0f / 64.0f) << c.what << " glyph " << i;
      }
    }
  EXPECT_TRUE(missing_.empty());
}

// Bold text is drawn in the bold weight of its script's face; small capitals
// and superscript letters come from a sans face.
TEST_F(Shaping, BoldScriptsAndSmallCapitalsTakeTheirFaces) {
  // Each of these scripts, shaped semibold, must start in a face whose name ends in " Bold", which
  // face_name gives the second set of script faces.
  for (const char* text : {"हिन्दी", "العربية", "ไทย ข่าว", "தமிழ்", "日本語"}) {
    const ShapedLine& line = shaper().line(text, FontFace::SemiBold, 16.0f);
    ASSERT_FALSE(line.glyphs.empty()) << text;
    EXPECT_TRUE(face_name(line.glyphs.front().face).ends_with(" Bold")) << text << ": " << face_name(line.glyphs.front().face);
  }
  // Small capitals and superscripts: Inter's or Noto Sans's, never Symbola's serif.
  for (const FontFace family : {FontFace::Regular, FontFace::SemiBold}) {
    // Checks the toolkit's own baked font at 16 px: each character must be found without fallback,
    // and its source data must not be Symbola's.
    ImFont* font = fonts_.get(family);
    ImFontBaked* baked = font->GetFontBaked(16.0f);
    for (const char32_t c : {U'\u1D34', U'\u1D30', U'\u0280', U'\u1D00', U'\u1D21'}) {
      const ImFontGlyph* glyph = baked->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_TRUE(glyph) << static_cast<unsigned>(c);
      EXPECT_NE(font->Sources[glyph->SourceIdx]->FontData, assets::symbola().data()) << static_cast<unsigned>(c);
    }
  }
  // The same holds for shaped text, including a combining mark after these letters.
  const ShapedLine& marked = shaper().line("ᴴᴰ\u0301 ʀᴀᴡ", FontFace::Regular, 16.0f);
  for (const ShapedGlyph& glyph : marked.glyphs) EXPECT_NE(face_name(glyph.face), "Symbola");
}

TEST_F(Shaping, VowelSignsAreDrawnWhereTheyAreRead) {
  // The glyph a face's character map gives a single character, before any shaping substitutes or
  // reorders it.
  auto nominal = [&](uint16_t face, char32_t c) { return testing::nominal_glyph(shaper(), face, c); };
  // The i-sign of हि (a form as wide as what follows it) and the Tamil ெ of
  // செ come first from the left, their consonants after them.
  const ShapedLine& hindi = shaper().line("हिन्दी", FontFace::Regular, 14.0f);
  ASSERT_GE(hindi.glyphs.size(), 2u);
  // The first glyph is not the consonant's nominal glyph, because the vowel sign was moved in
  // front of it; the second glyph is the consonant.
  EXPECT_NE(hindi.glyphs[0].id, nominal(hindi.glyphs[0].face, U'\u0939'));
  EXPECT_EQ(hindi.glyphs[1].id, nominal(hindi.glyphs[1].face, U'\u0939'));
  const ShapedLine& tamil = shaper().line("செய்திகள்", FontFace::Regular, 14.0f);
  ASSERT_FALSE(tamil.glyphs.empty());
  // For Tamil both glyphs are nominal: the sign first and then the consonant.
  EXPECT_EQ(tamil.glyphs[0].id, nominal(tamil.glyphs[0].face, U'\u0BC6'));
  EXPECT_EQ(tamil.glyphs[1].id, nominal(tamil.glyphs[1].face, U'\u0B9A'));
}

TEST_F(Shaping, EmojiKeepTheirColoursAtTheTextsSize) {
  const ImU32 colour = palette::TEXT;
  std::vector<float> heights;
  for (float size : {14.0f, 28.0f}) {
    const auto quads = paint("🇩🇪", size, colour);
    // A flag made of two regional indicators must become one picture and therefore one quad.
    ASSERT_EQ(quads.size(), 1u) << size;
    const testing::GlyphQuad& flag = quads[0];
    // Not tinted: white, with the text's alpha.
    EXPECT_EQ(flag.colour, (colour & IM_COL32_A_MASK) | (IM_COL32_WHITE & ~IM_COL32_A_MASK));
    const float height = flag.max.y - flag.min.y;
    // The picture's height must lie between 0.7 and 1.4 times the em at that size.
    EXPECT_GT(height, 0.7f * shaper().em_pixels(size)) << size;
    EXPECT_LT(height, 1.4f * shaper().em_pixels(size)) << size;
    heights.push_back(height);
    // The picture's own colours: the flag's red among its pixels.
    ImTextureData* texture = shaper().texture();
    bool red = false;
    // Scans the quad's texels, from its UV corners multiplied by the texture's size, for one
    // nearly opaque pixel that is strongly red.
    for (int y = static_cast<int>(flag.uv_min.y * texture->Height); y < static_cast<int>(flag.uv_max.y * texture->Height);
         ++y)
      for (int x = static_cast<int>(flag.uv_min.x * texture->Width); x < static_cast<int>(flag.uv_max.x * texture->Width);
           ++x) {
        const auto* pixel = static_cast<const unsigned char*>(texture->GetPixelsAt(x, y));
        red = red || (pixel[3] > 200 && pixel[0] > 180 && pixel[1] < 80 && pixel[2] < 80);
      }
    EXPECT_TRUE(red) << size;
  }
  // Doubling the size from 14 to 28 should roughly double the picture's height.
  EXPECT_NEAR(heights[1] / heights[0], 2.0f, 0.25f);
}

TEST_F(Shaping, AFaceThatLacksACharacterHandsItToTheNext) {
  // Inter has no ⚙ and no Devanagari; U+10FFFD is in no face and is reported once.
  const ShapedLine& line = shaper().line("हिन्दी ⚙ A\U0010FFFD", FontFace::Regular, 14.0f);
  // Collapses consecutive glyphs of one face into a single entry, giving the order in which faces
  // take over along the line.
  std::vector<std::string> faces;
  for (const ShapedGlyph& glyph : line.glyphs)
    if (faces.empty() || faces.back() != face_name(glyph.face)) faces.push_back(face_name(glyph.face));
  EXPECT_EQ(faces, (std::vector<std::string>{"Devanagari", "Inter", "Symbola", "Inter"}));
  // The unknown character is reported once for this line.
  EXPECT_EQ(missing_, std::vector<unsigned>{0x10FFFD});
  // Another line with the same unknown character adds no report, so each character is reported
  // only once and not once per line.
  shaper().line("x\U0010FFFD हि", FontFace::Regular, 20.0f);
  EXPECT_EQ(missing_.size(), 1u);
  // Only the Devanagari script face has been opened, because no other script face's script
  // appeared.
  EXPECT_EQ(fonts_.opened_script_faces(), std::vector<std::string_view>{"Devanagari"});
  // An interface icon beside a shaped name is the icon face's, as elsewhere,
  // and its mark draws nothing.
  const ShapedLine& icon = shaper().line("\uFDD0\uE88A हिन्दी", FontFace::Regular, 14.0f);
  ASSERT_FALSE(icon.glyphs.empty());
  EXPECT_EQ(face_name(icon.glyphs.front().face), "Icons");
  EXPECT_NE(icon.glyphs.front().id, 0u);
  EXPECT_EQ(icon.glyphs.front().cluster, 3u);
  // Neither the mark nor the icon counts as a missing character.
  EXPECT_EQ(missing_.size(), 1u);
  // The same private-use character in a provider's name is no icon.
  const ShapedLine& name = shaper().line("\uE88A हिन्दी", FontFace::Regular, 14.0f);
  for (const ShapedGlyph& glyph : name.glyphs) EXPECT_NE(face_name(glyph.face), "Icons");
}

// Rows of a block, in the order read, against the text they came from: each
// row is the text's next part (or "…" alone for one cluster wider than the
// row), ends between two clusters, and keeps within the width.
void expect_whole_clusters(const TextBlock& block, std::string_view text, float width, const std::string& what) {
  // `at` is the byte offset in `text` where the next row should begin, checked against the cluster
  // boundaries from grapheme_breaks.
  const std::vector<size_t> breaks = grapheme_breaks(text);
  size_t at = 0;
  for (int i = 0; i < block.row_count; ++i) {
    const TextBlock::Row& row = block.rows[static_cast<size_t>(i)];
    std::string_view drawn(row.begin, static_cast<size_t>(row.end - row.begin));
    // A row's trailing ellipsis is not text from the name, so its three UTF-8 bytes are removed
    // before comparing.
    if (drawn.ends_with("\xE2\x80\xA6")) drawn.remove_suffix(3);
    while (at < text.size() && text[at] == ' ') ++at;
    if (drawn.empty() && i + 1 < block.row_count) {  // "…" alone: one cluster wider than the row
      // An ellipsis standing alone for a cluster moves `at` to the next break, past that whole
      // cluster.
      at = *std::upper_bound(breaks.begin(), breaks.end(), at);
      continue;
    }
    ASSERT_EQ(text.substr(at, drawn.size()), drawn) << what << " row " << i;
    const auto first = std::lower_bound(breaks.begin(), breaks.end(), at);
    at += drawn.size();
    const auto last = std::lower_bound(breaks.begin(), breaks.end(), at);
    // The row must end exactly on a cluster boundary.
    EXPECT_TRUE(last != breaks.end() && *last == at) << what << " row " << i << " ends at " << at;
    // More than one break between the row's start and end means more than one cluster, and only
    // such rows must fit the width; a single cluster may be wider than the row.
    if (last - first > 1) {
      EXPECT_LE(text_row_width(block, i), width + 0.01f) << what << " row " << i;
    }
  }
}

TEST_F(Shaping, CutsAndWrapsFallBetweenClusters) {
  const char* texts[] = {"स्टार भारत हिन्दी समाचार", "செய்திகள் கலைஞர் தொலைக்காட்சி", "ข่าวสามมิติ ช่องวัน",
                         "🇩🇪🇫🇷🇬🇧🇮🇹🇪🇸 Europa", "👨\u200D👩\u200D👧👨\u200D👩\u200D👧 Family",
                         "العربية الجزيرة مباشر"};
  for (const char* text : texts)
    for (int rows : {1, 3})
      for (float width = 12.0f; width < 220.0f; width += 9.0f) {
        TextBlock block;
        ui_.frame([&] {
          testing::in_window([&] {
            block = text_label(text, 14.0f, palette::TEXT, width, rows);
            paint_text_block(ImGui::GetWindowDrawList(), block, ImVec2(0, 0));
          });
        });
        const std::string what = std::string(text) + " at " + std::to_string(width) + " in " + std::to_string(rows);
        expect_whole_clusters(block, text, width, what);
      }
}

// The pixels under each glyph quad of the last frame, summed channel by
// channel: in the texture's memory, or in `copy` of it (what a renderer has).
std::vector<uint64_t> quad_pixels(const std::vector<testing::GlyphQuad>& quads, ImTextureData* texture,
                                  const std::vector<unsigned char>* copy = nullptr) {
  // One checksum per quad: sum·31 plus weighted channels, taken row by row, so the order of the
  // pixels matters and a moved or changed glyph changes the value.
  std::vector<uint64_t> sums;
  for (const testing::GlyphQuad& quad : quads) {
    uint64_t sum = 0;
    for (int y = static_cast<int>(std::lround(quad.uv_min.y * texture->Height));
         y < static_cast<int>(std::lround(quad.uv_max.y * texture->Height)); ++y)
      for (int x = static_cast<int>(std::lround(quad.uv_min.x * texture->Width));
           x < static_cast<int>(std::lround(quad.uv_max.x * texture->Width)); ++x) {
        // The copy holds four bytes per pixel in rows of the texture's width, the same layout that
        // GetPixelsAt reads from the texture's memory.
        const auto* pixel = copy ? copy->data() + (static_cast<ptrdiff_t>(y) * texture->Width + x) * 4
                                 : static_cast<const unsigned char*>(texture->GetPixelsAt(x, y));
        sum = sum * 31 + pixel[0] + pixel[1] * 3u + pixel[2] * 7u + pixel[3] * 11u;
      }
    sums.push_back(sum);
  }
  return sums;
}

// Shaped glyphs live in the toolkit's atlas: they keep their pixels when it
// grows and when it is built afresh, and their number stays bounded.
TEST_F(Shaping, GlyphsKeepTheirPixelsAsTheAtlasGrowsAndIsBuiltAfresh) {
  const char* name = "हिन्दी 🇩🇪";
  const auto first = paint(name, 14.0f, palette::TEXT);
  // Every inked glyph of the line must be drawn as one quad.
  ASSERT_EQ(first.size(), testing::inked_glyphs(shaper(), shaper().line(name, FontFace::Regular, 14.0f)).size());
  const std::vector<uint64_t> pixels = quad_pixels(first, shaper().texture());
  // A zero sum would mean a glyph with no pixels, and that would make the later equality checks
  // meaningless.
  for (uint64_t sum : pixels) EXPECT_NE(sum, 0u);

  const std::string letters = "कखगघङचछजझञटठडढणतथदधनपफबभमयरलवशषसह কখগঘঙচছজঝঞটঠডঢণতথদধনপফবভমযরলশষসহ";
  const ImTextureData* before = shaper().texture();
  // The atlas's pixel count, width times height; the loop below paints ever larger letters until
  // that count changes or the size passes 160.
  const int height = before->Height * before->Width;
  for (float size = 40.0f; size <= 160.0f && shaper().texture()->Height * shaper().texture()->Width == height;
       size += 8.0f)
    paint(letters, size, palette::TEXT);
  EXPECT_GT(shaper().texture()->Height * shaper().texture()->Width, height) << "the atlas never grew";
  // After the growth, the name's glyphs must have the same pixels as before.
  EXPECT_EQ(quad_pixels(paint(name, 14.0f, palette::TEXT), shaper().texture()), pixels);
  // The textures it replaced are let go once the renderer is done with them.
  for (int i = 0; i < 3; ++i) paint(name, 14.0f, palette::TEXT);
  // Three more frames let the renderer finish with the replaced textures, after which only one
  // texture is registered.
  EXPECT_EQ(ImGui::GetPlatformIO().Textures.Size, 1);

  // A full rebuild of the atlas must restore the shaped glyphs with identical pixels.
  ImFontAtlasBuildClear(fonts_.atlas());  // as a change of loader or scale does
  EXPECT_EQ(quad_pixels(paint(name, 14.0f, palette::TEXT), shaper().texture()), pixels);

  // Painting the letters at 80 half-pixel sizes pushes the glyph count past the cap; the bound
  // allows the cap plus the glyphs of one line.
  const size_t letter_glyphs = shaper().line(letters, FontFace::Regular, 10.0f).glyphs.size();
  for (float size = 10.0f; size < 50.0f; size += 0.5f) paint(letters, size, palette::TEXT);
  EXPECT_LE(shaper().atlas_glyphs(), TextShaper::kMaxGlyphs + letter_glyphs);
  EXPECT_EQ(quad_pixels(paint(name, 14.0f, palette::TEXT), shaper().texture()), pixels);
}

// Glyphs added frame after frame, as pages show new names: the renderer is
// sent every glyph's pixels, whatever the atlas did in between.
TEST_F(Shaping, TheRendererIsSentEveryGlyph) {
  // Names are added one at a time, and each frame labels every name shown so far at two sizes, so
  // the atlas changes between frames.
  const char* names[] = {"🏠 Home", "📺 Live TV", "العربية עברית हिन्दी", "বাংলা தமிழ் తెలుగు", "ಕನ್ನಡ മലയാളം ગુજરાતી",
                         "ਪੰਜਾਬੀ සිංහල ລາວ", "မြန်မာ ខ្មែរ ქართული", "➕  Add playlist", "🔑", "📋  Copy link"};
  std::vector<std::string> shown;
  for (const char* name : names) {
    shown.emplace_back(name);
    for (float size : {14.0f, 16.0f}) {
      ui_.frame([&] {
        testing::in_window([&] {
          for (const std::string& text : shown) label(text, size, palette::TEXT, FontFace::SemiBold);
        });
      });
      const auto quads = testing::glyph_quads(shaper().texture());
      ASSERT_FALSE(quads.empty());
      // The copy the headless renderer received for this texture must match the texture's memory
      // under every quad.
      const std::vector<unsigned char>* sent = ui_.uploaded(shaper().texture());
      ASSERT_TRUE(sent) << name;
      EXPECT_EQ(quad_pixels(quads, shaper().texture(), sent), quad_pixels(quads, shaper().texture()))
          << name << " at " << size;
    }
  }
}

TEST_F(Shaping, ShapedLinesAreKeptWithinTheirBounds) {
  // Labels 500 more distinct lines than the cache holds, one per frame.
  for (int i = 0; i < static_cast<int>(TextShaper::kMaxLines) + 500; ++i) {
    ui_.frame([&] {
      testing::in_window([&] { label("हिन्दी " + std::to_string(i), 14.0f, palette::TEXT); });
    });
  }
  // The cache may hold one line over its cap, and its bytes may not exceed their cap.
  EXPECT_LE(shaper().cached_lines(), TextShaper::kMaxLines + 1);
  EXPECT_LE(shaper().cached_bytes(), TextShaper::kMaxBytes);
}

}  // namespace
}  // namespace kerno
