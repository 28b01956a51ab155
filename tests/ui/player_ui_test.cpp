// The player screen, its panels and the mini player in headless frames with
// fake input, on an App whose built-in player is a recording stand-in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "images/image_loader.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_widgets.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "text/text.hpp"
#include "theme/palette.hpp"
#include "util/test_report.hpp"

namespace kerno {
namespace {

using testing::HeadlessUi;

// Where the marked items were drawn, read back from the test report that the
// test tree writes. The report is opened once per process, so its file is
// named before any test runs and kept until the process ends; a mark is
// written again whenever its place changes, so the last line counts.
const std::string& report_path() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string made = std::string(folder && *folder ? folder : "/tmp") + "/kerno-marks-" +
                       std::to_string(::getpid()) + ".txt";
    ::setenv("KERNO_TEST_REPORT_FILE", made.c_str(), 1);
    if (!std::getenv("KEEP_MARKS")) std::atexit([] { std::remove(report_path().c_str()); });
    return made;
  }();
  return path;
}
[[maybe_unused]] const bool kReportNamed = !report_path().empty();

class Marks {
 public:
  bool available() const { return test_report::active(); }

  // The centre of the last rectangle reported for `name`.
  ImVec2 centre(const std::string& name) const { return rect(name).GetCenter(); }
  ImRect rect(const std::string& name) const {
    std::ifstream in(report_path());
    std::string line;
    ImRect found(-1, -1, -1, -1);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string kind, mark;
      fields >> kind >> mark;
      if (kind != "rect" || mark != name) continue;
      fields >> found.Min.x >> found.Min.y >> found.Max.x >> found.Max.y;
    }
    EXPECT_GE(found.Min.x, 0.0f) << "nothing marked " << name;
    return found;
  }
};

// Windows that size themselves to their content take a few frames to
// reach their place.
void settle(HeadlessUi& ui, const std::function<void()>& page) {
  for (int i = 0; i < 4; ++i) ui.frame(page);
}

Item movie(const std::string& name) {
  return make_item({.key = "movie:" + name,
                    .kind = ItemKind::Movie,
                    .name = name,
                    .group = "Films",
                    .url = "http://127.0.0.1:1/movie/u/p/1.mp4"});
}

struct PlayerFixture {
  testing::TempDataDir data;
  testing::AppHarness harness;
  std::unique_ptr<App> app;
  std::unique_ptr<ImageLoader> images = testing::offline_loader();

  PlayerFixture() {
    Store store;
    store.playlists.push_back(testing::xtream_playlist(1, "http://127.0.0.1:1"));
    store.active = 1;
    app = harness.start(store);
  }

  // A film playing on the player screen, its controls up.
  void play_film(double duration) {
    app->play_item(movie("A film"), "");
    app->now_playing->status = PlaybackStatus{PlaybackState::Playing, ""};
    app->readings.duration = duration;
    app->readings.volume = 100.0;
    app->gui_time = 1.0;
    app->last_activity = 1.0;
  }

  // The frame as the window program lays it out: drawing, then what it asked.
  void draw() {
    PlayerIntents intents;
    if (app->screen.kind == Screen::Kind::Player && app->now_playing) {
      testing::in_window([&] { player_screen(*app, *images, intents); });
      show_player_overlays(*app, *images, intents);
    } else if (app->now_playing) {
      mini_player(*app, *images, intents);
    }
    for (const PlayerIntent& intent : intents) app->apply(intent);
  }

  std::string library_text() const {
    std::ifstream in(data.path() / "library.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST(PlayerWidgets, CheckRowReportsItsClickOnce) {
  HeadlessUi ui;
  int clicks = 0;
  auto page = [&] {
    testing::in_window([&] {
      if (check_row("row", "English  \u00B7  AAC stereo", true)) ++clicks;
      if (check_row("other", "50% ##HD", false)) clicks += 100;
    });
  };
  ui.frame(page);
  ui.click(ImVec2(100, 16), page);
  ui.frame(page);
  EXPECT_EQ(clicks, 1);
}

TEST(PlayerScreen, ABarToggleOpensItsSidePanel) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  ui.click(marks.centre("player-subtitles"), page);
  EXPECT_EQ(fixture.app->overlay, OverlayPanel::Subtitles);
  settle(ui, page);
  const ImGuiWindow* panel = ImGui::FindWindowByName("##player-side-panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->WasActive);
  // Another toggle switches panels; the open one's toggle closes it.
  ui.click(marks.centre("player-audio"), page);
  EXPECT_EQ(fixture.app->overlay, OverlayPanel::Audio);
  settle(ui, page);
  ui.click(marks.centre("player-audio"), page);
  EXPECT_EQ(fixture.app->overlay, std::nullopt);
  // The panel's ✖ closes it.
  ui.click(marks.centre("player-subtitles"), page);
  settle(ui, page);
  ui.click(marks.centre("panel-close"), page);
  EXPECT_EQ(fixture.app->overlay, std::nullopt);
}

TEST(PlayerScreen, SeekBarSeeksOnceOnRelease) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(7200.0);
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect bar = marks.rect("player-seek");
  const float y = bar.GetCenter().y;
  ui.move_mouse(ImVec2(bar.Min.x + bar.GetWidth() * 0.25f, y));
  ui.frame(page);
  ui.press_mouse(true);
  ui.frame(page);
  for (float f : {0.3f, 0.4f, 0.5f}) {
    ui.move_mouse(ImVec2(bar.Min.x + bar.GetWidth() * f, y));
    ui.frame(page);
  }
  ASSERT_TRUE(fixture.app->seek_drag.has_value());
  EXPECT_NEAR(*fixture.app->seek_drag, 0.5f, 0.01f);
  EXPECT_TRUE(fixture.harness.player->seeks_to.empty()) << "no seek during the drag";
  ui.press_mouse(false);
  settle(ui, page);
  const std::vector<double>& seeks = fixture.harness.player->seeks_to;
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_NEAR(seeks[0], 3600.0, 10.0);
  EXPECT_FALSE(fixture.app->seek_drag.has_value());
  EXPECT_NEAR(fixture.app->readings.position, 3600.0, 10.0);
}

// The index in the frame's draw data of the list holding a vertex for which
// `wanted` holds; -1 when none does.
int list_with_vertex(const std::function<bool(const ImDrawVert&)>& wanted) {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& vertex : data->CmdLists[i]->VtxBuffer)
      if (wanted(vertex)) return i;
  return -1;
}
int list_index(const ImDrawList* wanted) {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    if (data->CmdLists[i] == wanted) return i;
  return -1;
}

TEST(PlayerScreen, TheSeekTimeLiesUnderTheSidePanels) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->overlay = OverlayPanel::Subtitles;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect bar = marks.rect("player-seek");
  const float x = bar.Min.x + bar.GetWidth() * 0.3f;
  ui.move_mouse(ImVec2(x, bar.GetCenter().y));
  settle(ui, page);
  // The label's box: black at alpha 200, above the bar, around the pointer.
  const int label = list_with_vertex([&](const ImDrawVert& vertex) {
    return vertex.col == palette::rgb(0, 0, 0, 200) && vertex.pos.y < bar.Min.y - 4.0f &&
           vertex.pos.y > bar.Min.y - 30.0f && std::fabs(vertex.pos.x - x) <= 33.0f;
  });
  const ImGuiWindow* panel = ImGui::FindWindowByName("##player-side-panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_GE(label, 0) << "no time label";
  EXPECT_LT(label, list_index(panel->DrawList));
  EXPECT_NE(label, list_index(ImGui::GetForegroundDrawList()));
}

TEST(MiniPlayer, ItsShadowLiesBetweenThePageAndThePlayer) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->leave_player_view();
  const ImDrawList* page_list = nullptr;
  auto page = [&] {
    // An opaque page, as the library pages are.
    testing::in_window([&] {
      ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, palette::BG);
      page_list = ImGui::GetWindowDrawList();
    });
    fixture.draw();
  };
  settle(ui, page);
  const ImRect frame = marks.rect("mini-frame");
  // Below the frame: only the shadow, black and translucent.
  const int shadow = list_with_vertex([&](const ImDrawVert& vertex) {
    const unsigned alpha = vertex.col >> IM_COL32_A_SHIFT;
    return (vertex.col & 0x00FFFFFFu) == 0 && alpha > 0 && alpha < 150 && vertex.pos.y > frame.Max.y + 4.0f;
  });
  const ImGuiWindow* mini = ImGui::FindWindowByName("##mini-player");
  ASSERT_NE(mini, nullptr);
  ASSERT_GE(shadow, 0) << "no shadow";
  EXPECT_GT(shadow, list_index(page_list));
  EXPECT_EQ(shadow, list_index(mini->DrawList));
}

TEST(PlayerScreen, VolumeSliderSavesOnceWhenReleased) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->readings.muted = true;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect slider = marks.rect("player-volume");
  ui.move_mouse(slider.GetCenter());
  ui.frame(page);
  ui.press_mouse(true);
  ui.frame(page);
  ui.move_mouse(ImVec2(slider.Min.x + slider.GetWidth() * 0.2f, slider.GetCenter().y));
  settle(ui, page);
  EXPECT_LT(fixture.app->store.settings.volume, 60.0);
  EXPECT_EQ(fixture.app->readings.volume, fixture.app->store.settings.volume);
  EXPECT_NE(fixture.library_text().find("\"volume\": 100"), std::string::npos) << "saved during the drag";
  // Above 0 while muted: the player is unmuted.
  EXPECT_EQ(fixture.harness.player->last_set("mute"), "no");
  ui.press_mouse(false);
  ui.frame(page);
  EXPECT_EQ(fixture.library_text().find("\"volume\": 100"), std::string::npos) << "not saved after the drag";
}

TEST(PlayerScreen, SubtitleSizeSliderSavesOnceWhenReleased) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->overlay = OverlayPanel::Subtitles;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect slider = marks.rect("subtitle-size");
  ui.move_mouse(ImVec2(slider.Min.x + 4.0f, slider.GetCenter().y));
  ui.frame(page);
  ui.press_mouse(true);
  ui.frame(page);
  ui.move_mouse(ImVec2(slider.Max.x - 4.0f, slider.GetCenter().y));
  settle(ui, page);
  EXPECT_GT(fixture.app->store.settings.sub_scale, 2.0);
  EXPECT_FALSE(fixture.harness.player->last_set("sub-scale").empty()) << "the size follows the drag";
  EXPECT_NE(fixture.library_text().find("\"sub_scale\": 1"), std::string::npos) << "saved during the drag";
  ui.press_mouse(false);
  ui.frame(page);
  EXPECT_EQ(fixture.library_text().find("\"sub_scale\": 1"), std::string::npos) << "not saved after the drag";
}

TEST(PlayerScreen, FifteenMinutesArmsTheSleepTimer) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->overlay = OverlayPanel::PlaybackSettings;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  ui.click(marks.centre("sleep-15"), page);
  ASSERT_TRUE(fixture.app->sleep_deadline.has_value());
  EXPECT_NEAR(*fixture.app->sleep_deadline, fixture.app->gui_time + 900.0, 1.0);
  settle(ui, page);  // the countdown line grows the panel, which moves up
  ui.click(marks.centre("sleep-off"), page);
  EXPECT_FALSE(fixture.app->sleep_deadline.has_value());
}

TEST(MiniPlayer, CentreClickPausesAndCornerClickOpensThePlayer) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->leave_player_view();
  ASSERT_NE(fixture.app->screen.kind, Screen::Kind::Player);
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect video = marks.rect("mini-video");
  ui.move_mouse(video.GetCenter());
  settle(ui, page);
  ui.click(marks.centre("mini-pause"), page);
  EXPECT_TRUE(fixture.app->readings.paused);
  EXPECT_EQ(fixture.harness.player->pauses, std::vector<bool>{true});
  EXPECT_NE(fixture.app->screen.kind, Screen::Kind::Player) << "the centre button does not open the player";

  ui.click(marks.centre("mini-open"), page);
  EXPECT_EQ(fixture.app->screen.kind, Screen::Kind::Player);
  EXPECT_EQ(fixture.app->last_activity, fixture.app->gui_time);
}

TEST(MiniPlayer, ClickOnThePictureOpensThePlayerAndStopEndsTheSession) {
  Marks marks;
  if (!marks.available()) GTEST_SKIP() << "needs the test report";
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->leave_player_view();
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect video = marks.rect("mini-video");
  // Below the centre button, away from the corner buttons.
  ui.click(ImVec2(video.GetCenter().x, video.Max.y - 12.0f), page);
  EXPECT_EQ(fixture.app->screen.kind, Screen::Kind::Player);

  fixture.app->leave_player_view();
  ui.move_mouse(video.GetCenter());
  settle(ui, page);
  ui.click(marks.centre("mini-stop"), page);
  EXPECT_FALSE(fixture.app->now_playing.has_value());
  EXPECT_NE(fixture.app->screen.kind, Screen::Kind::Player);
}

// At a window smaller than any card or panel, every part still lays out.
TEST(PlayerScreen, TinyWindowLaysEverythingOut) {
  PlayerFixture fixture;
  HeadlessUi ui;
  ImGui::GetIO().DisplaySize = ImVec2(60.0f, 40.0f);
  fixture.play_film(600.0);
  ItemFields live = item_fields(fixture.app->now_playing->item);
  live.kind = ItemKind::Live;
  fixture.app->now_playing->item = make_item(live);
  fixture.app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(30, 0, 0));
  fixture.app->show_stats = true;
  auto page = [&] { fixture.draw(); };
  const PlaybackStatus statuses[] = {{PlaybackState::Opening, ""},
                                     {PlaybackState::Playing, ""},
                                     {PlaybackState::Failed, "loading failed"},
                                     {PlaybackState::Finished, ""}};
  const std::optional<OverlayPanel> panels[] = {std::nullopt, OverlayPanel::Subtitles, OverlayPanel::Audio,
                                                OverlayPanel::PlaybackSettings, OverlayPanel::Channels};
  // Negative or undefined sizes would show as vertices that are not numbers.
  auto all_vertices_finite = [] {
    for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists)
      for (const ImDrawVert& vertex : list->VtxBuffer)
        if (!std::isfinite(vertex.pos.x) || !std::isfinite(vertex.pos.y)) return false;
    return true;
  };
  for (const PlaybackStatus& status : statuses) {
    for (const auto& panel : panels) {
      fixture.app->now_playing->status = status;
      fixture.app->overlay = panel;
      fixture.app->screen = Screen::player();
      ui.frame(page);
      EXPECT_TRUE(all_vertices_finite());
      fixture.app->screen = Screen::home();
      ui.frame(page);
      EXPECT_TRUE(all_vertices_finite());
    }
  }
  EXPECT_TRUE(fixture.app->now_playing.has_value());
}

}  // namespace
}  // namespace kerno
