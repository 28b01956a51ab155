// The interface's faces: every script and icon the program writes has a real
// glyph at every size the theme draws text at, loaded when first drawn, and
// the face of a script opens only when a text needs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <imgui_internal.h>

#include "support/headless_ui.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"

namespace kerno {
namespace {

std::vector<ImWchar> code_points(const char* text) {
  std::vector<ImWchar> points;
  for (const char* at = text; *at;) {
    unsigned int c = 0;
    at += ImTextCharFromUtf8(&c, at, nullptr);
    if (c != ' ') points.push_back(static_cast<ImWchar>(c));
  }
  return points;
}

std::string hex(unsigned c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", c);
  return text;
}

// One line per script, as names and titles from a provider may be written.
constexpr const char* kScriptLines[] = {
    "Ça déjà vu? Ñandú, Øresund, Łódź, Straße, Việt Nam",  // Latin
    "Ελληνικά κανάλια: Ειδήσεις ΕΡΤ",                          // Greek
    "Первый канал — Кино HD, Ёлка, Україна",                   // Cyrillic
    "日本語のテレビ番組、ニュース「アニメ」",                  // Japanese
    "中文电视节目新闻频道，电影",                              // Chinese
    "한국어 방송 뉴스 채널",                                   // Korean
    "ภาษาไทย ข่าว ช่องหนึ่ง",                                  // Thai
    "العربية قناة پخش",  // Arabic, Persian
    // Arabic as it is drawn: joined forms and the lam-alef ligature.
    "\uFEF2\uFE91\uFEAE\uFECB \uFEE1\uFEFC\uFEB3 \uFB58",
    "עברית ערוץ",            // Hebrew
    "हिन्दी दूरदर्शन",       // Devanagari
    "বাংলা সংবাদ",            // Bengali
    "ਪੰਜਾਬੀ ਖ਼ਬਰਾਂ",            // Gurmukhi
    "ગુજરાતી સમાચાર",         // Gujarati
    "தமிழ் செய்திகள்",        // Tamil
    "తెలుగు వార్తలు",          // Telugu
    "ಕನ್ನಡ ಸುದ್ದಿ",            // Kannada
    "മലയാളം വാർത്ത",         // Malayalam
    "සිංහල පුවත්",            // Sinhala
    "ພາສາລາວ ຂ່າວ",          // Lao
    "မြန်မာ သတင်း",           // Myanmar
    "ភាសាខ្មែរ ព័ត៌មាន",       // Khmer
    "ქართული ახალი ამბები",  // Georgian
    "Հայերեն լուրեր",         // Armenian
    "አማርኛ ዜና",               // Ethiopic
};

// Symbols and emoji as names may hold them and as the interface's texts
// write them (the interface draws its own as icons: icons_test.cpp).
constexpr const char* kSymbolsAndEmoji =
    "ℹ ⚙ ✖ ✔ ➕ ⭐ ★ ☆ ▶ ⏸ ⏹ ⏭ ⏮ ⏪ ⏩ 🔄 📋 📺 🎬 🎞 🍿 🔍 ❤ 🕘 🏠 📂 🗑 ⚠ • › ‹ … ✓ ✕ 🔊 🔇 📱 💻 🔗 📁 🖼 ⛶ 🌙 "
    "⏱ 🎧 💬 ⟲ 💤 📷 − × ÷ → ≤ · “ ” –";

// Every size the pages draw text at (halves are drawn from the whole size above).
constexpr float kThemeSizes[] = {10.5f, 11.0f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 16.5f,
                                 17.0f, 18.0f, 19.0f, 20.0f, 22.0f, 24.0f, 25.0f, 26.0f, 42.0f, 44.0f};

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_.on_missing_glyph([this](char32_t c) { missing_.push_back(static_cast<unsigned>(c)); });
  }

  // Draws `lines` in one frame with `face` at `size`, as a page would.
  void draw(const std::vector<const char*>& lines, FontFace face, float size) {
    ui_.frame([&] {
      ImGui::Begin("page");
      push_font(face, size);
      for (const char* line : lines) ImGui::TextUnformatted(line);
      pop_font();
      ImGui::End();
    });
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
  std::vector<unsigned> missing_;
};

TEST_F(Fonts, EveryScriptAndIconHasARealGlyphAtEveryThemeSize) {
  std::vector<const char*> lines(std::begin(kScriptLines), std::end(kScriptLines));
  lines.push_back(kSymbolsAndEmoji);
  for (FontFace face : {FontFace::Regular, FontFace::SemiBold}) {
    for (float size : kThemeSizes) {
      draw(lines, face, size);
      for (unsigned c : missing_) ADD_FAILURE() << hex(c) << " has no glyph at " << size;
      missing_.clear();
      ImFontBaked* baked = theme_font(face, size)->GetFontBaked(size);
      for (const char* line : lines)
        for (ImWchar c : code_points(line)) {
          const ImFontGlyph* glyph = baked->FindGlyphNoFallback(c);
          EXPECT_TRUE(glyph && glyph->Visible) << hex(c) << " is blank at " << size;
        }
    }
  }
}

// What the widgets draw through the shaper has a real glyph too: no
// character reported missing and none drawn as the empty box (glyph 0).
TEST_F(Fonts, EveryScriptShapedHasRealGlyphsAtEveryThemeSize) {
  for (FontFace face : {FontFace::Regular, FontFace::SemiBold})
    for (float size : kThemeSizes)
      for (const char* line : kScriptLines) {
        const ShapedLine& shaped = fonts_.shaper().line(line, face, size);
        ASSERT_FALSE(shaped.glyphs.empty()) << line;
        for (const ShapedGlyph& glyph : shaped.glyphs) EXPECT_NE(glyph.id, 0u) << line << " at " << size;
      }
  for (unsigned c : missing_) ADD_FAILURE() << hex(c) << " has no glyph when shaped";
}

TEST_F(Fonts, ACharacterNoFaceHasIsReported) {
  const char* text = "A\xF4\x8F\xBF\xBD";  // U+10FFFD, private use
  draw({text}, FontFace::Regular, 14.0f);
  EXPECT_EQ(missing_, std::vector<unsigned>{0x10FFFD});
  draw({text}, FontFace::Regular, 14.0f);  // once per size
  EXPECT_EQ(missing_.size(), 1u);
}

TEST_F(Fonts, AScriptsFaceOpensWhenATextFirstNeedsIt) {
  std::vector<std::string> opened;
  fonts_.on_script_face_opened([&](std::string_view name) { opened.emplace_back(name); });
  for (float size : kThemeSizes) draw({"Das Erste HD", "Ελληνικά Кино", kSymbolsAndEmoji}, FontFace::Regular, size);
  EXPECT_TRUE(fonts_.opened_script_faces().empty());
  draw({"বাংলা সংবাদ"}, FontFace::SemiBold, 14.0f);
  EXPECT_EQ(fonts_.opened_script_faces(), std::vector<std::string_view>{"Bengali"});
  draw({"বাংলা"}, FontFace::Regular, 20.0f);  // the same face in another font: told once
  EXPECT_TRUE(missing_.empty());
  draw({"עברית 日本語"}, FontFace::Regular, 14.0f);
  EXPECT_EQ(fonts_.opened_script_faces(), (std::vector<std::string_view>{"CJK", "Hebrew", "Bengali"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"Bengali", "Hebrew", "CJK"}));
}

TEST_F(Fonts, TextFirstDrawnLaterIsThereInThatFrame) {
  draw({"Home"}, FontFace::Regular, 15.0f);
  const char* later = "Ελληνικά 日本語 ไทย ქართული";
  draw({"Home", later}, FontFace::Regular, 15.0f);
  ImFontBaked* baked = fonts_.get(FontFace::Regular)->GetFontBaked(15.0f);
  for (ImWchar c : code_points(later)) EXPECT_TRUE(baked->IsGlyphLoaded(c)) << hex(c);
  EXPECT_TRUE(missing_.empty());
}

// Merged faces are scaled to Inter's em: their letters are as tall as Inter's.
TEST_F(Fonts, OtherScriptsLettersAreAsLargeAsInters) {
  const float size = 40.0f;
  draw({"lHx ا ก 口 ש ა ս"}, FontFace::Regular, size);
  ImFontBaked* baked = fonts_.get(FontFace::Regular)->GetFontBaked(size);
  auto height = [&](ImWchar c) {
    const ImFontGlyph* glyph = baked->FindGlyphNoFallback(c);
    return glyph ? glyph->Y1 - glyph->Y0 : 0.0f;
  };
  // Unscaled, the Arabic alef would be 0.57 of Inter's l and the Thai ko 0.8 of its x.
  EXPECT_NEAR(height(0x0627) / height('l'), 1.0f, 0.12f);  // ا
  EXPECT_NEAR(height(0x0E01) / height('x'), 1.0f, 0.12f);  // ก
  EXPECT_NEAR(height(0x05E9) / height('x'), 1.0f, 0.12f);  // ש
  EXPECT_NEAR(height(0x53E3) / height('H'), 1.1f, 0.12f);  // 口: ideographs fill most of the em
  // Faces opened later are scaled the same way.
  EXPECT_NEAR(height(0x10D0) / height('x'), 1.0f, 0.12f);  // ა
  EXPECT_NEAR(height(0x057D) / height('x'), 1.0f, 0.12f);  // ս
}

TEST_F(Fonts, PagesPushAFaceAtTheirSize) {
  float pushed = 0.0f;
  ui_.frame([&] {
    ImGui::Begin("page");
    push_font(FontFace::SemiBold, 14.5f);
    pushed = ImGui::GetFontSize();
    EXPECT_EQ(ImGui::GetFont(), fonts_.get(FontFace::SemiBold));
    pop_font();
    EXPECT_EQ(ImGui::GetFont(), fonts_.get(FontFace::Regular));
    EXPECT_EQ(ImGui::GetFontSize(), kBodySize);
    ImGui::End();
  });
  EXPECT_EQ(pushed, 15.0f);  // whole pixels
}

}  // namespace
}  // namespace kerno
