// Every drawn text stays in its place: a letter under a column of a hundred
// marks is cut at its tile or its rows, while the accents of ordinary text
// keep their room.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/items.hpp"

namespace kerno {
namespace {

// "ก" and 161 Thai marks above it: a cluster whose ink rises far above its row.
std::string thai_column() {
  const char* marks[] = {"\u0E34", "\u0E48", "\u0E35", "\u0E49", "\u0E36", "\u0E4A", "\u0E37", "\u0E4B"};
  std::string name = "\u0E01";
  for (int i = 0; i < 161; ++i) name += marks[i % 8];
  return name;
}

struct Box {
  ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};

class TextPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
  }
  // The ink of the shaped glyphs of `colour` that `draw` painted (fills share their texture).
  Box ink(ImU32 colour, const std::function<void(ImDrawList*)>& draw) {
    ui_.frame([&] { testing::in_window([&] { draw(ImGui::GetWindowDrawList()); }); });
    std::vector<testing::GlyphQuad> quads = testing::glyph_quads(fonts_.shaper().texture());
    std::erase_if(quads, [&](const testing::GlyphQuad& quad) { return quad.colour != colour; });
    EXPECT_FALSE(quads.empty()) << "nothing drawn";
    Box box;
    for (const testing::GlyphQuad& quad : quads) {
      box.min = ImVec2(std::min(box.min.x, quad.min.x), std::min(box.min.y, quad.min.y));
      box.max = ImVec2(std::max(box.max.x, quad.max.x), std::max(box.max.y, quad.max.y));
    }
    return box;
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
  std::unique_ptr<ImageLoader> images_ = testing::offline_loader();
};

TEST_F(TextPlaces, APostersInitialsStayOnTheirTile) {
  struct Case {
    const char* what;
    std::string name;
    ImVec2 min, max;
    bool cut_at_the_sides;  // the initials are wider than the tile
  };
  const Case cases[] = {
      {"Thai marks on a channel row's logo", thai_column(), ImVec2(100.0f, 300.0f), ImVec2(140.0f, 340.0f), false},
      {"wide letters on a narrow tile", "Wide Museum", ImVec2(100.0f, 300.0f), ImVec2(112.0f, 320.0f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Box drawn = ink(IM_COL32(234, 234, 234, 210), [&](ImDrawList*) {
      poster_image(*images_, c.min, c.max, "", c.name, 6.0f, ImageFit::Contain);
    });
    EXPECT_GE(drawn.min.y, c.min.y);
    EXPECT_LE(drawn.max.y, c.max.y);
    EXPECT_GE(drawn.min.x, c.min.x);
    EXPECT_LE(drawn.max.x, c.max.x);
    EXPECT_EQ(drawn.min.x == c.min.x && drawn.max.x == c.max.x, c.cut_at_the_sides);
  }
}

// A title or a label a provider's text fills (the channel panel's title, a
// row's name): its rows and a quarter of a row around them.
TEST_F(TextPlaces, ALabelsInkStaysNearItsRows) {
  const float size = 19.0f;
  const ImVec2 at(40.0f, 300.0f);
  struct Case {
    const char* what;
    std::string text;
    bool cut;  // its ink reaches the edge of its place
  };
  const Case cases[] = {
      {"Thai marks", thai_column() + " News", true},
      // Written with combining marks, so the shaper draws them as it draws the column.
      {"Vietnamese capitals", "E\u0302\u0303 O\u031B\u0309 A\u0306\u0301 Tho\u031B\u0300i", false},
      {"Latin", "Cafe\u0301 Sky News HD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float rows = 0.0f;
    const Box drawn = ink(palette::TEXT, [&](ImDrawList* painter) {
      const TextBlock block = text_label(c.text, size, palette::TEXT, 600.0f, row_limit::kTitle, FontFace::SemiBold);
      rows = static_cast<float>(block.row_count);
      paint_text_block(painter, block, at);
    });
    const float top = at.y - kInkBeyondRow * size, bottom = at.y + rows * size + kInkBeyondRow * size;
    EXPECT_GE(drawn.min.y, top);
    EXPECT_LE(drawn.max.y, bottom);
    EXPECT_EQ(drawn.min.y == top, c.cut) << drawn.min.y << " against " << top;
  }
}

}  // namespace
}  // namespace kerno
