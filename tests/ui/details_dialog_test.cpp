// The details window of a series in headless frames at the smallest window,
// with the program's fonts: how many episode rows it shows and where the
// episode list starts for another season or another series.

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "pages/pages.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"

namespace kerno {
namespace {

SeriesInfo series_info(int seasons, int episodes) {
  SeriesInfo info;
  info.plot = "What happens at night. " + std::string(600, 'x');
  info.cast = "First Actor, Second Actor, Third Actor, Fourth Actor, Fifth Actor, Sixth Actor, Seventh Actor";
  info.genre = "Drama";
  for (int s = 1; s <= seasons; ++s) {
    Season season;
    season.number = static_cast<uint32_t>(s);
    for (int e = 1; e <= episodes; ++e) {
      Episode episode;
      episode.id = std::to_string(s * 1000 + e);
      episode.season = static_cast<uint32_t>(s);
      episode.episode_num = static_cast<uint32_t>(e);
      episode.title = "Episode " + std::to_string(e);
      season.episodes.push_back(episode);
    }
    info.seasons.push_back(season);
  }
  return info;
}

Item series(uint64_t id, const std::string& name) {
  return make_item(ItemFields{.key = "series:" + std::to_string(id), .kind = ItemKind::Series, .name = name,
                              .series_id = id});
}

class DetailsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    ImGui::GetIO().DisplaySize = ImVec2(960.0f, 600.0f);
    app_ = harness_.start_with_one_playlist();
    app_->series_info[7] = series_info(2, 25);
    app_->series_info[8] = series_info(1, 25);
    app_->series_info[9] = series_info(30, 3);
  }
  // The window as the frame draws it: 26 px margins around the body.
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(34.0f, 34.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(26.0f, 26.0f));
    ImGui::Begin("details", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleVar();
    Intents intents;
    details_dialog(*app_, *images_, DialogClose::Stay, intents);
    ImGui::End();
    intents.apply_to(*app_);
  }
  // A frame with the window, or without it (closed).
  void frame(bool open = true) {
    ui_.frame([&] {
      if (open) draw();
    });
  }
  void frames(int count = 3) {
    for (int i = 0; i < count; ++i) frame();
  }
  void open(const Item& item) {
    app_->details_item = item;
    app_->selected_season = 0;
  }
  // Where the first episode row stands below the list's top (negative: scrolled past).
  float first_row_offset() { return marks_.rect("episode-0").Min.y - marks_.rect("episode-list").Min.y; }
  // A season tab as drawn: its mark takes half the spacing on either side.
  ImRect tab(const std::string& name) {
    ImRect rect = marks_.rect(name);
    rect.Expand(ImVec2(-ImGui::GetStyle().ItemSpacing.x * 0.5f, 0.0f));
    return rect;
  }
  void scroll_down() {
    ui_.move_mouse(marks_.centre("episode-list"));
    ImGui::GetIO().AddMouseWheelEvent(0.0f, -5.0f);
    frames();
  }

  FontLibrary fonts_;
  testing::HeadlessUi ui_{&fonts_};
  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  std::unique_ptr<ImageLoader> images_ = testing::offline_loader();
  testing::MarkRecorder marks_;
};

TEST_F(DetailsDialog, FourEpisodeRowsShowAtTheSmallestWindow) {
  // A title of two rows, a plot of many and long credits: what gives up height.
  open(series(7, "A series whose name is long enough to take two rows of the title in this window"));
  frames();
  ASSERT_TRUE(marks_.has("episode-list"));
  const ImRect list = marks_.rect("episode-list");
  for (const char* row : {"episode-0", "episode-1", "episode-2", "episode-3"}) {
    ASSERT_TRUE(marks_.has(row));
    EXPECT_GE(marks_.rect(row).Min.y, list.Min.y) << row;
    EXPECT_LE(marks_.rect(row).Max.y, list.Max.y) << row;
  }
  // The whole body stays inside the window: 600 px less 26 px margins and the 34 px around them.
  EXPECT_LE(marks_.rect("details-body").Max.y, 600.0f - 60.0f + 0.5f);
  EXPECT_LE(marks_.rect("details-favorite").Max.y, marks_.rect("season-1").Min.y);
}

TEST_F(DetailsDialog, AnotherSeasonOrSeriesStartsAtItsFirstEpisode) {
  open(series(7, "Night Shift"));
  frames();
  ASSERT_FLOAT_EQ(first_row_offset(), 0.0f);
  scroll_down();
  const float scrolled = first_row_offset();
  EXPECT_LT(scrolled, -100.0f);
  // Within the season the list keeps its place.
  frames();
  EXPECT_FLOAT_EQ(first_row_offset(), scrolled);

  // Season 2 starts at its first episode.
  ui_.click(marks_.centre("season-2"), [&] { draw(); });
  frames();
  EXPECT_EQ(app_->selected_season, 2u);
  EXPECT_FLOAT_EQ(first_row_offset(), 0.0f);

  // Another series, opened while this one shows, starts at its first episode.
  scroll_down();
  EXPECT_LT(first_row_offset(), -100.0f);
  open(series(8, "Day Shift"));
  frames();
  EXPECT_FLOAT_EQ(first_row_offset(), 0.0f);

  // The same series opened again after its window closed starts there too.
  scroll_down();
  EXPECT_LT(first_row_offset(), -100.0f);
  frame(false);
  open(series(8, "Day Shift"));
  frames();
  EXPECT_FLOAT_EQ(first_row_offset(), 0.0f);
}

// Thirty seasons do not fit the row: it says so at its cut end, and the
// wheel over it, plain, with Shift or sideways, brings the last one into view.
TEST_F(DetailsDialog, TheWheelBringsTheLastSeasonIntoView) {
  struct Case {
    const char* name;
    bool shift;
    float wheel_x, wheel_y;  // per notch
  };
  for (const Case& c : {Case{"wheel", false, 0.0f, -1.0f}, Case{"shift+wheel", true, 0.0f, -1.0f},
                        Case{"sideways wheel", false, -1.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    frame(false);
    open(series(9, "Long Runner"));
    marks_.clear();
    frames();
    ASSERT_TRUE(marks_.has("season-tabs"));
    const ImRect row = marks_.rect("season-tabs");
    EXPECT_TRUE(marks_.has("seasons-forth")) << "the cut end says nothing";
    EXPECT_FALSE(marks_.has("seasons-back"));
    EXPECT_FALSE(marks_.has("season-30") && marks_.rect("season-30").Max.x <= row.Max.x);

    ui_.move_mouse(marks_.centre("season-1"));
    frame();
    if (c.shift) ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, true);
    for (int notch = 0; notch < 40; ++notch) {  // about a tab a notch
      ImGui::GetIO().AddMouseWheelEvent(c.wheel_x, c.wheel_y);
      frame();
    }
    if (c.shift) ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, false);
    marks_.clear();
    frames();
    ASSERT_TRUE(marks_.has("season-30"));
    EXPECT_LE(tab("season-30").Max.x, row.Max.x + 0.5f);
    EXPECT_GE(tab("season-30").Min.x, row.Min.x);
    EXPECT_TRUE(marks_.has("seasons-back"));
    EXPECT_FALSE(marks_.has("seasons-forth"));
    // The wheel moved the tabs, not the episodes.
    EXPECT_FLOAT_EQ(first_row_offset(), 0.0f);
  }
}

// A season chosen past the row's end (by its arrow, then a click) is
// scrolled clear of the arrows, and the arrow at the start brings the first
// one back.
TEST_F(DetailsDialog, TheArrowsPageAndTheChosenSeasonStaysInView) {
  open(series(9, "Long Runner"));
  frames();
  const ImRect row = marks_.rect("season-tabs");
  for (int page = 0; page < 2; ++page) {
    ui_.click(marks_.centre("seasons-forth"), [&] { draw(); });
    frames();
  }
  // The last tab whose left end shows: the arrow hides the rest.
  ASSERT_TRUE(marks_.has("seasons-forth"));
  int partly = 0;
  for (int number = 1; number <= 30; ++number) {
    const std::string name = "season-" + std::to_string(number);
    if (marks_.has(name) && tab(name).Min.x + 8.0f < marks_.rect("seasons-forth").Min.x) partly = number;
  }
  ASSERT_GT(partly, 8);
  ASSERT_TRUE(marks_.has("seasons-forth"));
  const std::string name = "season-" + std::to_string(partly);
  ui_.click(ImVec2(tab(name).Min.x + 4.0f, marks_.centre(name).y), [&] { draw(); });
  frames();
  EXPECT_EQ(app_->selected_season, static_cast<uint32_t>(partly));
  const float arrow = marks_.rect("seasons-forth").Min.x;
  EXPECT_LE(tab(name).Max.x, arrow + 0.5f);
  for (int page = 0; page < 10 && marks_.has("seasons-back"); ++page) {
    const ImVec2 back = marks_.centre("seasons-back");
    marks_.clear();
    ui_.click(back, [&] { draw(); });
    frames();
  }
  EXPECT_FALSE(marks_.has("seasons-back"));
  EXPECT_GE(tab("season-1").Min.x, row.Min.x - 0.5f);
}

// A wheel notch moves the row about one tab. The chosen season stands clear
// of the fades (64 px wide at an end more tabs lie beyond), also after the
// window narrows.
TEST_F(DetailsDialog, TheChosenSeasonStaysClearOfTheFadesAfterAResize) {
  ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
  open(series(9, "Long Runner"));
  frames();
  ui_.move_mouse(marks_.centre("season-2"));
  frame();
  const float before = tab("season-5").Min.x;
  ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
  frames();
  const float moved = before - tab("season-5").Min.x;
  const float tab_pitch = tab("season-6").Min.x - tab("season-5").Min.x;
  EXPECT_GT(moved, tab_pitch * 0.5f);
  EXPECT_LT(moved, tab_pitch * 1.5f);

  constexpr float kFade = 64.0f;
  for (const uint32_t chosen : {12u, 17u}) {
    SCOPED_TRACE(chosen);
    ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 740.0f);
    app_->selected_season = chosen;
    frames();
    const std::string name = "season-" + std::to_string(chosen);
    ImGui::GetIO().DisplaySize = ImVec2(960.0f, 600.0f);
    marks_.clear();
    frames();
    const ImRect row = marks_.rect("season-tabs");
    ASSERT_TRUE(marks_.has(name));
    EXPECT_GE(tab(name).Min.x, row.Min.x + kFade - 0.5f);
    EXPECT_LE(tab(name).Max.x, row.Max.x - kFade + 0.5f);
  }
}

}  // namespace
}  // namespace kerno
