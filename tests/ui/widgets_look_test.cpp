/*
 * Checks the look and behaviour of the app's widget helpers in a headless frame with the dark
 * scheme: control edges on check boxes and radios, how text_label wraps, cuts and marks rows,
 * centred label widths, button sizes and clicks, sidebar highlight colours, the vertex counts and
 * positions of the gradient bar and QR code painters, stat card wrapping, and tooltip placement.
 * Tests draw a page lambda through ui_.frame, ui_.click or ui_.move_mouse, then inspect the
 * finished frame's colours, vertices or item rects.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "support/colour_checks.hpp"
#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/painting.hpp"

namespace kerno {
namespace {

using testing::contrast_ratio;
using testing::in_window;

// Rebuilds a row's visible text as its byte range plus "…" when the layout marked it cut, so rows
// compare against plain strings.
std::string row_text(const TextBlock& block, int row) {
  const TextBlock::Row& r = block.rows[static_cast<size_t>(row)];
  return std::string(r.begin, r.end) + (r.ellipsis ? "…" : "");
}

// Applies the scheme and text styles to the live style before each test, so every frame draws with
// the app's sizes and colours.
class WidgetLook : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
  }
  testing::HeadlessUi ui_;
};

TEST_F(WidgetLook, UntickedBoxesAndUnchosenRadiosStandOutFromCardsAndPanels) {
  // Their fill alone is all but the card's colour; their edge is not.
  EXPECT_LT(contrast_ratio(palette::FIELD, palette::SURFACE), 1.1);
  // An edge of at least 3:1 against each background the controls sit on keeps them visible though
  // their fill nearly matches the card.
  for (const ImU32 behind : {palette::SURFACE, palette::SURFACE_RAISED, palette::BG, palette::SIDEBAR})
    EXPECT_GE(contrast_ratio(palette::CONTROL_EDGE, behind), 3.0);
  // The widgets draw that edge, ticked or not, chosen or not.
  for (const bool on : {false, true}) {
    // A writable copy of the loop's value for check_box.
    bool ticked = on;
    ui_.frame([&] { in_window([&] { check_box("Update automatically", ticked); }); });
    // Checked right after each frame, so each widget is judged on a frame of its own.
    EXPECT_TRUE(testing::frame_uses_colour(palette::CONTROL_EDGE)) << on;
    ui_.frame([&] { in_window([&] { radio_button("Automatic", on); }); });
    EXPECT_TRUE(testing::frame_uses_colour(palette::CONTROL_EDGE)) << on;
  }
  // A plain toolkit check box has none: the edge is the helper's.
  bool plain = false;
  ui_.frame([&] { in_window([&] { ImGui::Checkbox("Plain", &plain); }); });
  // The negative case shows the edge colour comes from check_box and radio_button, not from the
  // scheme's style colours.
  EXPECT_FALSE(testing::frame_uses_colour(palette::CONTROL_EDGE));
}

TEST_F(WidgetLook, TextLabelWrapsCutsAndEndsCutRowsWithAnEllipsis) {
  ui_.frame([] {
    const float wide = 1000.0f;
    // A width far beyond the text gives one row with no cut.
    TextBlock whole = text_label("Hello world", 14.0f, palette::TEXT, wide, 1);
    EXPECT_EQ(whole.row_count, 1);
    EXPECT_EQ(row_text(whole, 0), "Hello world");

    // One row: a long word is cut mid-word.
    const std::string word = "Supercalifragilisticexpialidocious";
    // 80 pixels at size 14 cannot hold the word, so the row keeps a non-empty prefix, ends in an
    // ellipsis and the block stays within 80.
    TextBlock cut = text_label(word, 14.0f, palette::TEXT, 80.0f, 1);
    ASSERT_EQ(cut.row_count, 1);
    EXPECT_TRUE(cut.rows[0].ellipsis);
    EXPECT_LT(cut.rows[0].end - cut.rows[0].begin, static_cast<std::ptrdiff_t>(word.size()));
    EXPECT_GT(cut.rows[0].end - cut.rows[0].begin, 0);
    EXPECT_LE(cut.extent.x, 80.0f);

    // Several rows: wrapped between words, the last allowed row cut.
    TextBlock rows = text_label("one two three four five six seven eight nine ten", 14.0f, palette::TEXT, 80.0f, 3);
    ASSERT_EQ(rows.row_count, 3);
    EXPECT_FALSE(rows.rows[0].ellipsis);
    EXPECT_TRUE(rows.rows[2].ellipsis);
    EXPECT_EQ(row_text(rows, 0).substr(0, 4), "one ");
    EXPECT_LE(rows.extent.x, 80.0f);
    // Three rows of 14 pixels give an extent height of exactly 42.
    EXPECT_FLOAT_EQ(rows.extent.y, 3 * 14.0f);

    // Line breaks start rows.
    TextBlock lines = text_label("first\nsecond", 14.0f, palette::TEXT, wide, 5);
    ASSERT_EQ(lines.row_count, 2);
    EXPECT_EQ(row_text(lines, 0), "first");
    EXPECT_EQ(row_text(lines, 1), "second");

    // Widths below 10, or not a number, wrap at 10.
    const TextBlock ten = text_label("abc def", 14.0f, palette::TEXT, 10.0f, 3);
    for (float width : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
      const TextBlock narrow = text_label("abc def", 14.0f, palette::TEXT, width, 3);
      ASSERT_EQ(narrow.row_count, ten.row_count);
      for (int i = 0; i < ten.row_count; ++i) EXPECT_EQ(row_text(narrow, i), row_text(ten, i));
    }
  });
}

TEST_F(WidgetLook, CentredLabelsCentreEachRowAndTakeAtLeastTenPixels) {
  // An unusual colour, so colour_box finds only this label's ink.
  const ImU32 ink = palette::rgb(1, 2, 3);
  constexpr float kWindow = 400.0f;
  struct Case {
    const char* name;
    float room;  // from the cursor to the window's right edge
    TextWrap wrap;
    float expected;  // the label item's width
  };
  const std::string text = "Centred words";
  // Measured in a frame of its own before the cases, as the expected width of the unwrapped label.
  const float one_line = [&] {
    float width = 0.0f;
    ui_.frame([&] { width = text_size(text, 14.0f).x; });
    return width;
  }();
  // Unwrapped, the item is as wide as its text; wrapped, it takes all 400 to the window's edge;
  // with only 4 left it still takes 10.
  const Case cases[] = {
      {"one line", kWindow, TextWrap::None, one_line},
      {"wrapped", kWindow, TextWrap::AtWidth, kWindow},
      {"wrapped in a sliver", 4.0f, TextWrap::AtWidth, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImRect item;
    ui_.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kWindow, 300.0f));
      // Zero padding makes the cursor's X a plain offset from the window's left edge: room 4 puts
      // the cursor at 396.
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("centred", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
      ImGui::PopStyleVar();
      ImGui::SetCursorPosX(kWindow - c.room);
      centred_label(text, 14.0f, ink, FontFace::Regular, c.wrap);
      item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      ImGui::End();
    });
    EXPECT_FLOAT_EQ(item.GetWidth(), c.expected);
    // The ink starts at the cursor or right of it; in room to spare it stands in the middle.
    const float left = kWindow - c.room;
    // The search runs 20 past the window so ink spilling out of the sliver case is still found.
    const testing::VertexBox box = testing::colour_box(ink, ImVec2(0, 0), ImVec2(kWindow + 20.0f, 300.0f));
    ASSERT_TRUE(box.found);
    EXPECT_GE(box.min.x, left - 1.0f);
    // Centring is checked only when the text fits its room; with room 400 the ink's middle must be
    // within 2 of 200.
    if (c.room > one_line) {
      EXPECT_NEAR((box.min.x + box.max.x) * 0.5f, left + c.room * 0.5f, 2.0f);
    }
  }
}

TEST_F(WidgetLook, ButtonsReportOneClickAndKeepTheirMinimumSizes) {
  int primary = 0, secondary = 0, icon = 0;
  Interaction primary_area, secondary_area, icon_area;
  auto page = [&] {
    in_window([&] {
      primary_area = primary_button("Add playlist");
      // clicked adds 0 or 1, so each counter counts the frames that reported a click.
      primary += primary_area.clicked;
      secondary_area = secondary_button("Later");
      secondary += secondary_area.clicked;
      icon_area = icon_button("x", "Clear search");
      icon += icon_area.clicked;
    });
  };
  ui_.frame(page);
  // Primary and secondary buttons are exactly 36 high; the icon button is at least 32 each way.
  EXPECT_FLOAT_EQ(primary_area.height(), 36.0f);
  EXPECT_FLOAT_EQ(secondary_area.height(), 36.0f);
  EXPECT_GE(icon_area.width(), 32.0f);
  EXPECT_GE(icon_area.height(), 32.0f);

  // A click on the secondary button's centre must be reported by it alone.
  ui_.click(secondary_area.centre(), page);
  ui_.frame(page);
  EXPECT_EQ(primary, 0);
  EXPECT_EQ(secondary, 1);
  EXPECT_EQ(icon, 0);
}

TEST_F(WidgetLook, SidebarItemSelectedAndHoveredIsDrawnSelected) {
  Interaction area;
  bool clicked = false;
  // Builds a page lambda per selection state; selected is captured by value so it outlives this
  // call, while area and clicked are shared by reference.
  auto page = [&](bool selected) {
    return [&, selected] {
      in_window([&] {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        clicked = sidebar_item("*", "Movies", selected, std::optional<std::string_view>("12"));
        area.min = at;
        // The hit area is rebuilt from the cursor: all the available width and 38 high, its centre
        // being where the pointer goes.
        area.max = ImVec2(at.x + ImGui::GetContentRegionAvail().x, at.y + 38.0f);
      });
    };
  };
  ui_.frame(page(true));
  // Two more frames with the pointer over the item let the hover take effect before colours are
  // checked.
  ui_.move_mouse(area.centre());
  ui_.frame(page(true));
  ui_.frame(page(true));
  // Selected and hovered, it shows the accent tint and not the surface colour; unselected, the
  // reverse.
  EXPECT_TRUE(testing::frame_uses_colour(palette::ACCENT_TINT));
  EXPECT_FALSE(testing::frame_uses_colour(palette::SURFACE));
  ui_.frame(page(false));
  EXPECT_TRUE(testing::frame_uses_colour(palette::SURFACE));
  EXPECT_FALSE(testing::frame_uses_colour(palette::ACCENT_TINT));
  // A click on an unselected item must come back through sidebar_item's return value.
  ui_.click(area.centre(), page(false));
  EXPECT_TRUE(clicked);
}

// Counts what a painting adds to a fresh draw list.
template <class Paint>
int vertices_of(Paint&& paint) {
  // A standalone draw list on the context's shared data, reset and given a full-screen clip rect
  // so painters can write to it; only its vertex count is returned.
  ImDrawList list(ImGui::GetDrawListSharedData());
  list._ResetForNewFrame();
  list.PushClipRectFullScreen();
  paint(&list);
  return list.VtxBuffer.Size;
}

TEST_F(WidgetLook, GradientBarBlendsItsMiddleOnlyWhenWiderThanItsEnds) {
  ui_.frame([] {
    struct Case {
      ImVec2 size;
      float max_radius;
      bool middle;
    };
    // A square bar whose radius reaches its middle has no blended part.
    for (const Case& c : {Case{{120, 36}, 9.0f, true}, Case{{30, 30}, 20.0f, false}, Case{{18, 18}, 9.0f, false},
                          Case{{30, 30}, 9.0f, true}, Case{{40, 20}, 4.5f, true}}) {
      const ImVec2 min(10, 10), max(10 + c.size.x, 10 + c.size.y);
      // Radius for the two reference halves: half the shorter side capped by max_radius, rounded.
      // 120x36 with 9 gives 9; 30x30 with 20 gives 15.
      const float radius = std::round(std::min({c.size.x / 2, c.size.y / 2, c.max_radius}));
      const int bar = vertices_of([&](ImDrawList* list) {
        paint_gradient_bar(list, min, max, c.max_radius, palette::ACCENT, palette::ACCENT_BLUE);
      });
      const int halves = vertices_of([&](ImDrawList* list) {
        const float cx = (min.x + max.x) / 2;
        list->AddRectFilled(min, ImVec2(cx, max.y), palette::ACCENT, radius);
        list->AddRectFilled(ImVec2(cx, min.y), max, palette::ACCENT_BLUE, radius);
      });
      // The bar matches the two rounded halves plus one 4-vertex quad when a middle exists; 18x18
      // with 9 has radius 9, half its width, so none.
      EXPECT_EQ(bar - halves, c.middle ? 4 : 0) << c.size.x << "x" << c.size.y;
    }
  });
}

TEST_F(WidgetLook, QrCodePaintsOneBlackSquarePerDarkModuleAndNeverReadsPastTheList) {
  ui_.frame([] {
    const std::vector<uint8_t> modules = {1, 0, 1, 0, 1, 0, 0, 0, 1};  // 4 dark
    // Baseline of the white rounded card, subtracted so only the modules' vertices remain.
    const int card = vertices_of([](ImDrawList* list) {
      list->AddRectFilled(ImVec2(0, 0), ImVec2(70, 70), IM_COL32(255, 255, 255, 255), 10.0f);
    });
    const int full = vertices_of([&](ImDrawList* list) { paint_qr_code(list, ImVec2(0, 0), ImVec2(70, 70), 3, modules); });
    // Each dark module is one filled square of 4 vertices: 4 dark modules add 16.
    EXPECT_EQ(full - card, 4 * 4);
    // A list shorter than size × size paints what it holds.
    const std::vector<uint8_t> few(modules.begin(), modules.begin() + 3);
    const int partial = vertices_of([&](ImDrawList* list) { paint_qr_code(list, ImVec2(0, 0), ImVec2(70, 70), 3, few); });
    EXPECT_EQ(partial - card, 2 * 4);
    // Module size 10 (70 / (3 + 4)); the code is centred: its first square starts at 35 − 15.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    paint_qr_code(&list, ImVec2(0, 0), ImVec2(70, 70), 3, modules);
    // Indexing VtxBuffer at card skips the card's vertices, landing on the top-left corner of
    // module (0,0), which is dark.
    const ImDrawVert& first = list.VtxBuffer[card];
    EXPECT_FLOAT_EQ(first.pos.x, 20.0f);
    EXPECT_FLOAT_EQ(first.pos.y, 20.0f);
  });
}

// A count card's label that does not fit its row takes a row for each part,
// each whole; one that fits keeps one row.
TEST_F(WidgetLook, AStatCardLabelWrapsWholeAtItsParts) {
  const std::string label = "channels \xC2\xB7 19 categories";
  float row = 0.0f, widest_part = 0.0f, whole = 0.0f;
  ui_.frame([&] {
    // One row's height at 13, measured on a string with both ascender and descender.
    row = text_size("Ag", 13.0f).y;
    widest_part = std::max(text_size("channels", 13.0f).x, text_size("19 categories", 13.0f).x);
    whole = text_size(label, 13.0f).x;
  });
  // 600 holds the whole label on one row; the second width is sized from the widest part, so each
  // part fits and the label takes two rows.
  for (const float width : {600.0f, 100.0f + widest_part + 10.0f}) {
    ui_.frame([&] { in_window([&] { stat_card(width, "#", "8", label); }); });
    // TEXT_MUTED picks out the label's ink; the card is 92 high, and the wrapped label must end
    // within it.
    const testing::VertexBox ink = testing::colour_box(palette::TEXT_MUTED, ImVec2(0, 0), ImVec2(width, 92));
    ASSERT_TRUE(ink.found) << width;
    if (width == 600.0f) {
      EXPECT_LT(ink.max.y - ink.min.y, row) << "one row";
      EXPECT_NEAR(ink.max.x - ink.min.x, whole, 3.0f);
    } else {
      EXPECT_GT(ink.max.y - ink.min.y, row) << "two rows";
      // Ink as wide as the widest part means neither part was split nor run together with the
      // other.
      EXPECT_NEAR(ink.max.x - ink.min.x, widest_part, 3.0f) << "a part cut or run together";
      EXPECT_LE(ink.max.y, 92.0f);
    }
  }
}

TEST_F(WidgetLook, SectionHeaderWithoutLinkReturnsFalseAndCopyableCodeReportsClicks) {
  bool link = true, copied = false;
  ImVec2 code_centre{};
  auto page = [&] {
    in_window([&] {
      link = section_header_row("Continue watching", std::nullopt);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // OR-ing keeps a click reported in any frame that ui_.click draws.
      copied = copyable_code("DEVICE CODE", "ABC-DEF") || copied;
      // A point 20 in from the code box's top left lies inside it.
      code_centre = ImVec2(at.x + 20, at.y + 20);
    });
  };
  ui_.frame(page);
  // Without a link there is nothing to follow, so the header row reports false.
  EXPECT_FALSE(link);
  ui_.click(code_centre, page);
  EXPECT_TRUE(copied);
}

// A code box's "Click to copy" stands under the box the pointer is on, clear
// of the box beside it, wherever on its box the pointer rests; at the
// window's foot it stands above.
TEST_F(WidgetLook, ATooltipStandsClearOfTheControlsBesideItsOwn) {
  // A fixed 800x600 display, so the row at 540 sits at the foot and its tooltip must stand above.
  ImGui::GetIO().DisplaySize = ImVec2(800.0f, 600.0f);
  for (const float top : {20.0f, 540.0f}) {
    ImRect code, pin;
    auto page = [&] {
      in_window([&] {
        ImGui::SetCursorScreenPos(ImVec2(20.0f, top));
        copyable_code("TV CODE", "ABC-DEF");
        code = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        // The PIN box follows 12 pixels to the right: the neighbour the tooltip must keep clear
        // of.
        ImGui::SameLine(0.0f, 12.0f);
        copyable_code("PIN", "1234");
        pin = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      });
    };
    ui_.frame(page);
    // Pointer at the middle and near the right end of the code box, close to the PIN.
    for (const float along : {0.5f, 0.97f}) {
      ui_.move_mouse(ImVec2(code.Min.x + code.GetWidth() * along, code.GetCenter().y));
      // Forty frames let the hover delay pass before the tooltip shows.
      for (int i = 0; i < 40; ++i) ui_.frame(page);
      // The toolkit names the first tooltip window ##Tooltip_00.
      const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
      ASSERT_NE(tip, nullptr);
      ASSERT_TRUE(tip->Active);
      const ImRect shown(tip->Pos, ImVec2(tip->Pos.x + tip->Size.x, tip->Pos.y + tip->Size.y));
      EXPECT_FALSE(shown.Overlaps(pin)) << top << " " << along;
      EXPECT_FALSE(shown.Overlaps(code)) << top << " " << along;
      EXPECT_LE(shown.Max.y, 600.0f);
      // Moving away and drawing a few frames hides the tooltip before the next pointer position.
      ui_.move_mouse(ImVec2(790.0f, 300.0f));
      for (int i = 0; i < 3; ++i) ui_.frame(page);
    }
  }
}

}  // namespace
}  // namespace kerno
