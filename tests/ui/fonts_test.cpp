#include <gtest/gtest.h>

#include "theme/fonts.hpp"

namespace kerno {
namespace {

constexpr ImWchar kInformation = 0x2139;  // ℹ: not in Inter
constexpr ImWchar kClipboard = 0x1F4CB;   // 📋: above U+FFFF
constexpr ImWchar kRegionalD = 0x1F1E9;   // first half of the flag 🇩🇪
constexpr ImWchar kCyrillicZhe = 0x0416;  // Ж: baked at every size

bool has_glyph(const ImFont* font, ImWchar c) { return font && font->FindGlyphNoFallback(c) != nullptr; }

TEST(FontLibrary, BakesInterWithTheIconsFromTheSymbolFace) {
  FontLibrary fonts;
  EXPECT_EQ(fonts.get(FontFace::Regular, 14.0f), nullptr);
  ASSERT_NE(fonts.bake_now(), nullptr);
  EXPECT_FALSE(fonts.take_bake_request());
  for (FontFace face : {FontFace::Regular, FontFace::SemiBold}) {
    const ImFont* font = fonts.get(face, 14.0f);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(has_glyph(font, 'K'));
    EXPECT_TRUE(has_glyph(font, kCyrillicZhe));
    EXPECT_TRUE(has_glyph(font, kInformation));
    EXPECT_TRUE(has_glyph(font, kClipboard));
  }
  EXPECT_NE(fonts.get(FontFace::Regular, 24.0f), fonts.get(FontFace::Regular, 14.0f));
  EXPECT_NE(fonts.get(FontFace::SemiBold, 14.0f), fonts.get(FontFace::Regular, 14.0f));
}

TEST(FontLibrary, CatalogueNamesAddTheirMissingGlyphsAtCatalogueSizesOnly) {
  FontSetup setup;
  setup.fonts = {{FontFace::Regular, 14.0f, true}, {FontFace::Regular, 24.0f, false}};
  setup.icon_text = "ℹ";
  FontLibrary fonts;
  fonts.configure(setup);
  ASSERT_NE(fonts.bake_now(), nullptr);
  EXPECT_FALSE(has_glyph(fonts.get(FontFace::Regular, 14.0f), kRegionalD));

  // Characters already baked ask for no new bake.
  EXPECT_FALSE(fonts.add_catalog_text("Первый канал HD"));
  EXPECT_FALSE(fonts.take_bake_request());

  EXPECT_TRUE(fonts.add_catalog_text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Das Erste"));
  EXPECT_FALSE(fonts.add_catalog_text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA ZDF"));

  // The bake runs apart from the library, as on the shell's worker thread;
  // the fonts in use change only when it is installed.
  std::optional<FontBakeRequest> request = fonts.take_bake_request();
  ASSERT_TRUE(request);
  std::unique_ptr<BakedFonts> baked = bake_fonts(*request);
  ASSERT_TRUE(baked->complete);
  EXPECT_FALSE(has_glyph(fonts.get(FontFace::Regular, 14.0f), kRegionalD));
  fonts.install(std::move(baked));
  EXPECT_TRUE(has_glyph(fonts.get(FontFace::Regular, 14.0f), kRegionalD));
  EXPECT_FALSE(has_glyph(fonts.get(FontFace::Regular, 24.0f), kRegionalD));
}

}  // namespace
}  // namespace kerno
