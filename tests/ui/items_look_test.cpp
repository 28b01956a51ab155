/*
 * Draws item rows, cards and poster images in headless frames under the dark scheme and text
 * styles. It checks which action each click on a row reports, that rows out of view ask for no
 * image, the placeholder colours and initials drawn when no image loads, how logos and posters fit
 * their boxes, and the cards' sizes and star marks. Each test runs a page closure through the
 * fixture's headless UI and offline image loader. It then reads back the recorded actions, the
 * loader's slots or the frame's vertices.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/colour_checks.hpp"
#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/textures.hpp"
#include "theme/theme.hpp"
#include "widgets/items.hpp"

#include <imgui_internal.h>

namespace kerno {
namespace {

using testing::in_window;

// Fields of a live channel in the "News" group, numbered 7, with no logo unless one is given.
// Tests copy these and change the kind or rating to make other items.
ItemFields channel_fields(const std::string& name, const std::string& logo = "") {
  return {.kind = ItemKind::Live, .name = name, .logo = logo, .group = "News", .url = "http://tv.test/1.ts", .number = 7};
}

Item channel(const std::string& name, const std::string& logo = "") { return make_item(channel_fields(name, logo)); }

// Each test gets a fresh headless UI with the dark scheme and text styles applied in SetUp. It
// also gets an offline image loader, which the widgets ask for logos and posters.
class ItemLook : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
  }
  testing::HeadlessUi ui_;
  std::unique_ptr<ImageLoader> images_ = testing::offline_loader();
};

TEST_F(ItemLook, RowReportsSelectStarPlayAndMenuActions) {
  const Item item = channel("Sky News HD");
  std::vector<ItemAction> actions;
  // `min` and `max` bound the row: its top left is the cursor before drawing, it is taken as 56
  // high and as wide as the content region, and each frame sets them again.
  ImVec2 min{}, max{};
  auto page = [&] {
    in_window([&] {
      min = ImGui::GetCursorScreenPos();
      max = ImVec2(min.x + ImGui::GetContentRegionAvail().x, min.y + 56.0f);
      ImGui::PushID("row");
      const ItemAction action = item_row(*images_, item, {.lines = RowLines::NameAndGroup});
      ImGui::PopID();
      if (action != ItemAction::None) actions.push_back(action);
    });
  };
  ui_.frame(page);
  // The star is aimed 24 points in from the row's right edge, at its vertical middle. The row
  // point, 300 points in, is away from the star.
  const ImVec2 star_centre(max.x - 24.0f, (min.y + max.y) / 2);
  const ImVec2 row_point(min.x + 300.0f, (min.y + max.y) / 2);

  ui_.click(row_point, page);
  EXPECT_EQ(actions, (std::vector<ItemAction>{ItemAction::Select}));
  actions.clear();
  for (int i = 0; i < 30; ++i) ui_.frame(page);  // past the double-click time

  // A click 10 points right of and above the star's centre still lands on the star and toggles it.
  ui_.click(ImVec2(star_centre.x + 10, star_centre.y - 10), page);
  EXPECT_EQ(actions, (std::vector<ItemAction>{ItemAction::ToggleFavorite}));
  actions.clear();
  for (int i = 0; i < 30; ++i) ui_.frame(page);

  // A double click over the star: its first click toggles, the second plays.
  ui_.click(star_centre, page);
  // The mouse stays over the star. A press and a release on the next two frames make the second
  // click inside the double-click time.
  ui_.press_mouse(true);
  ui_.frame(page);
  ui_.press_mouse(false);
  ui_.frame(page);
  EXPECT_EQ(actions, (std::vector<ItemAction>{ItemAction::ToggleFavorite, ItemAction::Play}));
  actions.clear();
  for (int i = 0; i < 30; ++i) ui_.frame(page);

  // The context menu: "Copy stream link" is its third entry.
  ui_.move_mouse(row_point);
  ui_.frame(page);
  // The right button goes down and up on separate frames to open the row's context menu. The two
  // frames after the release let the popup appear before its window is read from the open popup
  // stack.
  ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Right, true);
  ui_.frame(page);
  ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Right, false);
  ui_.frame(page);
  ui_.frame(page);
  EXPECT_TRUE(actions.empty());
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty());
  ImGuiWindow* popup = g.OpenPopupStack.back().Window;
  ASSERT_NE(popup, nullptr);
  const float line = ImGui::GetTextLineHeightWithSpacing();
  // The third entry's middle is 2.5 line heights below the popup's top padding, taking each entry
  // as one text line with spacing.
  const ImVec2 copy(popup->Pos.x + 30, popup->Pos.y + ImGui::GetStyle().WindowPadding.y + 2.5f * line);
  ui_.click(copy, page);
  EXPECT_EQ(actions, (std::vector<ItemAction>{ItemAction::CopyLink}));
}

TEST_F(ItemLook, RowsOutOfViewDrawNothingAndAskForNoImage) {
  std::vector<Item> items;
  for (int i = 0; i < 40; ++i) items.push_back(channel("Channel " + std::to_string(i), "http://images.test/10x10?" + std::to_string(i)));
  std::vector<ItemAction> actions;
  ui_.frame([&] {
    in_window([&] {
      for (size_t i = 0; i < items.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        actions.push_back(item_row(*images_, items[i], {}));
        ImGui::PopID();
      }
    });
  });
  // 740 points show the first rows (56 high plus spacing); the rest asked for nothing.
  const size_t visible = static_cast<size_t>(std::ceil(740.0f / (56.0f + 8.0f)));
  // Each logo address differs by its query, so each drawn row makes its own slot. Here ceil(740 /
  // 64) = 12, so rows 0 to 11 have a slot and rows 12 to 39 have none.
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(images_->slot(items[i].logo()) != nullptr, i < visible) << i;
}

TEST_F(ItemLook, PlaceholderColourAndInitialsSize) {
  // The published FNV-1a values of "" and "a": a name keeps its colour from one version to the next.
  EXPECT_EQ(name_hash(""), 2166136261u);
  EXPECT_EQ(name_hash("a"), 0xE40C292Cu);
  // A height of 40 gives 12.8, which is 0.32 of the height. Heights of 200 and 20 give 42 and 11,
  // not 64 and 6.4.
  const std::pair<float, float> sizes[] = {{40.0f, 12.8f}, {200.0f, 42.0f}, {20.0f, 11.0f}};
  for (const auto& [height, size] : sizes) EXPECT_FLOAT_EQ(initials_size(height), size) << height;

  ui_.frame([&] {
    in_window([&] {
      // The offline loader never loads this ftp address. The name's placeholder colour is drawn
      // instead, and no loader slot is made.
      poster_image(*images_, ImVec2(10, 10), ImVec2(90, 130), "ftp://never.test/x.png", "Sky News", 10.0f, ImageFit::Cover);
    });
  });
  EXPECT_TRUE(testing::frame_uses_colour(placeholder_colour("Sky News")));
  EXPECT_EQ(images_->slot_count(), 0u);
}

// Whichever colour a name draws, its initials read on it: at least 4.5:1 as
// drawn, the initials' alpha blended over the fill.
TEST_F(ItemLook, InitialsReadOnEveryPlaceholderColour) {
  // Names are tried until every palette fill has one, giving up after 1000. `emplace` keeps the
  // first name found for each fill.
  std::map<ImU32, std::string> name_of;  // one name for each fill
  for (int i = 0; name_of.size() < std::size(POSTER_PALETTE) && i < 1000; ++i) {
    const std::string name = "Channel " + std::to_string(i);
    name_of.emplace(placeholder_colour(name), name);
  }
  ASSERT_EQ(name_of.size(), std::size(POSTER_PALETTE));
  for (const auto& [fill, name] : name_of) {
    ui_.frame([&] {
      in_window([&, &name = name] {
        poster_image(*images_, ImVec2(10, 10), ImVec2(90, 130), "ftp://never.test/x.png", name, 10.0f, ImageFit::Cover);
      });
    });
    // Whatever is drawn in another colour than the fill's (its edge's fringe is the fill, fading out).
    std::set<ImU32> inks;
    for (const testing::DrawnVertex& vertex : testing::frame_vertices())
      if ((vertex.col & ~IM_COL32_A_MASK) != (fill & ~IM_COL32_A_MASK)) inks.insert(vertex.col);
    ASSERT_FALSE(inks.empty()) << name << ": no initials";
    for (const ImU32 ink : inks)
      EXPECT_GE(testing::contrast_ratio(testing::blended(ink, fill), fill), 4.5) << name;
  }
}

TEST_F(ItemLook, LogosAreContainedAndPostersCropped) {
  const std::string square = "http://images.test/64x64";
  const std::string wide = "http://images.test/160x90";
  // Both images must be loaded before the frame, so the quads found below are the textures' own
  // and not placeholders.
  ASSERT_TRUE(testing::settle(*images_, square));
  ASSERT_TRUE(testing::settle(*images_, wide));
  const TextureHandle logo = images_->get(square);
  const TextureHandle poster = images_->get(wide);
  ASSERT_TRUE(logo && poster);

  ui_.frame([&] {
    in_window([&] {
      poster_image(*images_, ImVec2(52, 8), ImVec2(122, 48), square, "Logo", 6.0f, ImageFit::Contain);
      poster_image(*images_, ImVec2(200, 0), ImVec2(400, 300), wide, "Poster", 10.0f, ImageFit::Cover);
    });
  });
  // 70 × 40 box, padding 4.8: the square image is 30.4 × 30.4, centred.
  const testing::TextureQuad contained = testing::texture_quad(texture_id(*logo));
  ASSERT_TRUE(contained.found);
  EXPECT_NEAR(contained.max.x - contained.min.x, 30.4f, 0.01f);
  EXPECT_NEAR(contained.max.y - contained.min.y, 30.4f, 0.01f);
  // 30.4 is the box's height of 40 less twice the padding. The centre of the box (52,8)–(122,48)
  // is (87,28).
  EXPECT_NEAR((contained.min.x + contained.max.x) / 2, 87.0f, 0.01f);
  EXPECT_NEAR((contained.min.y + contained.max.y) / 2, 28.0f, 0.01f);
  // A 16:9 poster in a 2:3 box keeps its height and loses its sides.
  const testing::TextureQuad cropped = testing::texture_quad(texture_id(*poster));
  ASSERT_TRUE(cropped.found);
  // `t` is the share of the image's width that shows. The box's aspect 200/300 = 0.667 over the
  // image's 160/90 = 1.778 gives t = 0.375, so u runs from 0.3125 to 0.6875.
  const float t = (200.0f / 300.0f) / (160.0f / 90.0f);
  EXPECT_NEAR(cropped.uv_min.x, (1 - t) / 2, 1e-4f);
  EXPECT_NEAR(cropped.uv_max.x, (1 + t) / 2, 1e-4f);
  EXPECT_NEAR(cropped.uv_min.y, 0.0f, 1e-4f);
  EXPECT_NEAR(cropped.uv_max.y, 1.0f, 1e-4f);
}

TEST_F(ItemLook, CardsReportClicksAndShowTheFavouriteStar) {
  ItemFields fields = channel_fields("Heat");
  fields.kind = ItemKind::Movie;
  // A rating with spaces around it still counts, so the badge's star colour is expected.
  fields.rating = " 7.8 ";
  Item movie = make_item(fields);
  Interaction card, next;
  auto page = [&](bool favorite) {
    // `page(favorite)` returns a frame closure. `favorite` is copied in, while `card` and `next`
    // are written by reference for the checks to read.
    return [&, favorite] {
      in_window([&] {
        ImGui::PushID(1);
        card = item_card(*images_, movie, 160.0f, favorite);
        ImGui::PopID();
        ImGui::PushID(2);
        next = continue_card(*images_, movie, "S1 E2");
        ImGui::PopID();
      });
    };
  };
  ui_.frame(page(false));
  EXPECT_FLOAT_EQ(card.width(), 160.0f);
  // The card is 160 wide. Its height is the poster at 1.5 times the width (240) plus 46, which is
  // 286 in all.
  EXPECT_FLOAT_EQ(card.height(), 160.0f * 1.5f + 46.0f);
  // `continue_card` is given no width and comes out 200 × 158.
  EXPECT_FLOAT_EQ(next.width(), 200.0f);
  EXPECT_FLOAT_EQ(next.height(), 158.0f);
  EXPECT_TRUE(testing::frame_uses_colour(palette::STAR));  // the rating badge
  // None of these counts as a rating, so nothing draws in the star colour: zero, infinity,
  // not-a-number, a hex string and a very large value.
  for (const char* unrated : {"0", "inf", "nan", "0x10", "1e60"}) {
    fields.rating = unrated;
    movie = make_item(fields);
    ui_.frame(page(false));
    EXPECT_FALSE(testing::frame_uses_colour(palette::STAR)) << unrated;
  }
  ui_.frame(page(true));
  EXPECT_TRUE(testing::frame_uses_colour(palette::STAR));  // the favourite mark

  bool clicked = false;
  // The closure keeps `clicked` once it is set, because the click runs over several frames and
  // `card.clicked` may be true in any one of them.
  ui_.click(card.centre(), [&] {
    page(false)();
    clicked = clicked || card.clicked;
  });
  EXPECT_TRUE(clicked);
}

}  // namespace
}  // namespace kerno
