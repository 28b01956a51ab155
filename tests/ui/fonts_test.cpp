#include <gtest/gtest.h>

#include "theme/fonts.hpp"

namespace kerno {
namespace {

constexpr ImWchar kInformation = 0x2139;   // ℹ: not in Inter
constexpr ImWchar kClipboard = 0x1F4CB;    // 📋: above U+FFFF
constexpr ImWchar kRegionalD = 0x1F1E9;    // first half of the flag 🇩🇪
constexpr ImWchar kCyrillicZhe = 0x0416;   // Ж: baked at every size

bool has_glyph(const ImFont* font, ImWchar c) { return font && font->FindGlyphNoFallback(c) != nullptr; }

TEST(FontLibrary, BakesInterWithTheIconsFromTheSymbolFace) {
  FontLibrary fonts;
  ImFontAtlas atlas;
  ASSERT_TRUE(fonts.build(atlas));
  EXPECT_FALSE(fonts.rebuild_pending());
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
  ImFontAtlas atlas;
  ASSERT_TRUE(fonts.build(atlas));
  EXPECT_FALSE(has_glyph(fonts.get(FontFace::Regular, 14.0f), kRegionalD));

  // Characters already baked ask for no rebuild.
  EXPECT_FALSE(fonts.add_catalog_text("Первый канал HD"));
  EXPECT_FALSE(fonts.rebuild_pending());

  EXPECT_TRUE(fonts.add_catalog_text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Das Erste"));
  EXPECT_TRUE(fonts.rebuild_pending());
  EXPECT_FALSE(fonts.add_catalog_text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA ZDF"));

  ASSERT_TRUE(fonts.build(atlas));
  EXPECT_TRUE(has_glyph(fonts.get(FontFace::Regular, 14.0f), kRegionalD));
  EXPECT_FALSE(has_glyph(fonts.get(FontFace::Regular, 24.0f), kRegionalD));
}

}  // namespace
}  // namespace kerno
