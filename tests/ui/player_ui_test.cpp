// The player screen, its panels and the mini player in headless frames with
// fake input, on an App whose built-in player is a recording stand-in.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "images/image_loader.hpp"
#include "player_ui/player_layout.hpp"
#include "player_ui/player_keys.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_widgets.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "text/text.hpp"
#include "theme/palette.hpp"
#include "ui/notices.hpp"

namespace kerno {
namespace {

using testing::HeadlessUi;
using testing::MarkRecorder;
using testing::RecordingPlayer;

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

  // The frame as the window program lays it out: the player's keys,
  // drawing, then what it asked, and the notices in front of everything.
  void draw() {
    Intents intents;
    if (app->screen.kind == Screen::Kind::Player && app->now_playing) {
      const PlayerKeys keys = read_player_keys();
      if (keys.text_focus && keys.escape) ImGui::ClearActiveID();
      app->player_keys(keys);
      testing::in_window([&] { player_screen(*app, *images, intents); });
      show_player_overlays(*app, *images, intents);
    } else if (app->now_playing) {
      mini_player(*app, *images, kMiniPlayerWidth, intents);
    }
    intents.apply_to(*app);
    if (!app->toasts.empty()) {
      notice_area(app->toasts, notices_at.value_or(notice_offset(*app, kMiniPlayerWidth)), intents);
      intents.apply_to(*app);
    }
  }
  // Where the notices go instead of their own place.
  std::optional<NoticeOffset> notices_at;

  // A live channel of a catalogue of `count`, playing on the player screen.
  void play_channel(size_t count, size_t index) {
    app->catalog = std::make_shared<const Catalog>(testing::sample_catalog(count, 0, 0));
    app->play_item(app->catalog->live.items[index], "");
    app->now_playing->status = PlaybackStatus{PlaybackState::Playing, ""};
    app->gui_time = 1.0;
    app->last_activity = 1.0;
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
  MarkRecorder marks;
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
  MarkRecorder marks;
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
  MarkRecorder marks;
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
  MarkRecorder marks;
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

// A slider of the player screen sets its value as it is dragged and saves it
// once, when let go.
TEST(PlayerScreen, SlidersSaveOnceWhenReleased) {
  struct Case {
    const char* slider;
    std::optional<OverlayPanel> panel;  // the side panel it is on
    float from, to;                     // along the slider: 0 and 1 are 4 px in from its ends
    double Settings::*setting;
    double past;  // the drag takes the setting past this value,
    bool up;      // upward or downward
    const char* property;  // what the player is told during the drag
    const char* saved;     // the setting as the library holds it before
  };
  const Case cases[] = {
      {"player-volume", std::nullopt, 0.5f, 0.2f, &Settings::volume, 60.0, false, "volume", "\"volume\": 100"},
      {"subtitle-size", OverlayPanel::Subtitles, 0.0f, 1.0f, &Settings::sub_scale, 2.0, true, "sub-scale",
       "\"sub_scale\": 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    MarkRecorder marks;
    PlayerFixture fixture;
    HeadlessUi ui;
    fixture.play_film(600.0);
    fixture.app->readings.muted = true;
    fixture.app->overlay = c.panel;
    auto page = [&] { fixture.draw(); };
    settle(ui, page);
    const ImRect slider = marks.rect(c.slider);
    const auto along = [&](float share) {
      return ImVec2(slider.Min.x + 4.0f + (slider.GetWidth() - 8.0f) * share, slider.GetCenter().y);
    };
    ui.move_mouse(along(c.from));
    ui.frame(page);
    ui.press_mouse(true);
    ui.frame(page);
    ui.move_mouse(along(c.to));
    settle(ui, page);
    const double value = fixture.app->store.settings.*c.setting;
    if (c.up) {
      EXPECT_GT(value, c.past);
    } else {
      EXPECT_LT(value, c.past);
    }
    EXPECT_FALSE(fixture.harness.player->last_set(c.property).empty()) << "the player follows the drag";
    EXPECT_NE(fixture.library_text().find(c.saved), std::string::npos) << "saved during the drag";
    if (c.setting == &Settings::volume) {
      EXPECT_EQ(fixture.app->readings.volume, value);
      // Above 0 while muted: the player is unmuted.
      EXPECT_EQ(fixture.harness.player->last_set("mute"), "no");
    }
    ui.press_mouse(false);
    ui.frame(page);
    EXPECT_EQ(fixture.library_text().find(c.saved), std::string::npos) << "not saved after the drag";
  }
}

TEST(PlayerScreen, FifteenMinutesArmsTheSleepTimer) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->overlay = OverlayPanel::PlaybackSettings;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImVec2 off = marks.centre("sleep-off");
  ui.click(marks.centre("sleep-15"), page);
  ASSERT_TRUE(fixture.app->sleep_deadline.has_value());
  EXPECT_NEAR(*fixture.app->sleep_deadline, fixture.app->gui_time + 900.0, 1.0);
  settle(ui, page);
  // The countdown's line was kept for it: nothing moved under the pointer.
  EXPECT_EQ(marks.centre("sleep-off").y, off.y);
  // The armed length shows as chosen, and only it.
  auto chosen = [&](const char* mark) {
    return testing::colour_box(palette::ACCENT, marks.rect(mark).Min, marks.rect(mark).Max).found;
  };
  EXPECT_TRUE(chosen("sleep-15"));
  EXPECT_FALSE(chosen("sleep-30"));
  EXPECT_FALSE(chosen("sleep-off"));
  ui.click(marks.centre("sleep-off"), page);
  EXPECT_FALSE(fixture.app->sleep_deadline.has_value());
  settle(ui, page);
  EXPECT_FALSE(chosen("sleep-15"));
  EXPECT_TRUE(chosen("sleep-off"));
}

// The volume slider is filled up to its level, under its grab.
TEST(PlayerScreen, TheVolumeSliderShowsItsLevel) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  auto page = [&] { fixture.draw(); };
  for (double volume : {75.0, 150.0}) {
    fixture.app->readings.volume = volume;
    settle(ui, page);
    const ImRect slider = marks.rect("player-volume");
    const testing::VertexBox level = testing::colour_box(palette::rgb(85, 70, 255, 150), slider.Min, slider.Max);
    ASSERT_TRUE(level.found) << volume;
    EXPECT_NEAR(level.max.x, slider.Min.x + slider.GetWidth() * static_cast<float>(volume / 150.0), 1.5f) << volume;
  }
}

// A film reconnecting reads no time: its bar and time stay where it stood.
TEST(PlayerScreen, TheSeekBarStaysWhileAFilmReconnects) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  NowPlaying& session = *fixture.app->now_playing;
  session.status = PlaybackStatus{PlaybackState::Opening, ""};
  session.reconnecting = true;
  session.duration_seen = 600.0;
  session.resume_at = 120.0;
  fixture.app->readings.duration = 0.0;
  fixture.app->readings.position = 0.0;
  auto page = [&] { fixture.draw(); };
  marks.clear();
  settle(ui, page);
  EXPECT_TRUE(marks.has("player-seek"));
  const ImRect bar = marks.rect("player-seek");
  // Played up to a fifth of its width.
  const testing::VertexBox played = testing::colour_box(palette::ACCENT_BLUE, bar.Min, bar.Max);
  ASSERT_TRUE(played.found);
  EXPECT_NEAR(played.max.x, bar.Min.x + bar.GetWidth() * 0.2f, 2.0f);
}

// The stream information box moves left of an open side panel or channel
// list, at both window sizes.
TEST(PlayerScreen, StreamInfoAndAPanelNeverCoverEachOther) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  auto page = [&] { fixture.draw(); };
  for (ImVec2 size : {ImVec2(1280.0f, 740.0f), ImVec2(960.0f, 600.0f)}) {
    ImGui::GetIO().DisplaySize = size;
    for (OverlayPanel panel :
         {OverlayPanel::Subtitles, OverlayPanel::Audio, OverlayPanel::PlaybackSettings, OverlayPanel::Channels}) {
      SCOPED_TRACE(std::to_string(size.x) + " wide, panel " + std::to_string(static_cast<int>(panel)));
      fixture.play_channel(40, 3);
      fixture.app->show_stats = true;
      fixture.app->readings.stream_info = {{"Video", "640\u00D7360 @ 25.00 fps"}, {"Codec", "h264"},
                                           {"Decoding", "Software"}, {"Buffer", "1.2 s"}};
      fixture.app->overlay = panel;
      marks.clear();
      settle(ui, page);
      const char* panel_mark = panel == OverlayPanel::Channels ? "channels-panel" : "side-panel";
      ASSERT_TRUE(marks.has("stream-info"));
      ASSERT_TRUE(marks.has(panel_mark));
      const ImRect info = marks.rect("stream-info");
      const ImRect covered = marks.rect(panel_mark);
      EXPECT_FALSE(info.Overlaps(covered)) << "info " << info.Min.x << "-" << info.Max.x << ", panel "
                                           << covered.Min.x << "-" << covered.Max.x;
      EXPECT_GE(info.Min.x, 0.0f);
    }
  }
}

TEST(MiniPlayer, CentreClickPausesAndCornerClickOpensThePlayer) {
  MarkRecorder marks;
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
  MarkRecorder marks;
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

// A double click anywhere on the mini player opens the player, its second
// click not taken for one on the player's picture; on ⏸ the stream goes on
// as it was.
TEST(MiniPlayer, ADoubleClickAnywhereOpensThePlayer) {
  struct Case {
    const char* where;
    std::vector<bool> pauses;
  } cases[] = {{"mini-pause", {true, false}}, {"mini-video", {}}, {"mini-strip", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    MarkRecorder marks;
    PlayerFixture fixture;
    HeadlessUi ui;
    fixture.play_film(600.0);
    fixture.app->leave_player_view();
    auto page = [&] { fixture.draw(); };
    settle(ui, page);
    const ImRect video = marks.rect("mini-video");
    ui.move_mouse(video.GetCenter());
    settle(ui, page);
    const std::string where = c.where;
    const ImVec2 at = where == "mini-pause"   ? marks.centre("mini-pause")
                      : where == "mini-strip" ? marks.centre("mini-strip")
                                              : ImVec2(video.GetCenter().x, video.Max.y - 12.0f);
    ui.click(at, page);
    ui.click(at, page);
    settle(ui, page);
    EXPECT_EQ(fixture.app->screen.kind, Screen::Kind::Player);
    EXPECT_FALSE(fixture.app->readings.paused);
    EXPECT_EQ(fixture.harness.player->pauses, c.pauses);
    EXPECT_FALSE(fixture.app->fullscreen);
  }
}

// Notices sit above the control bar and take no clicks: even one lying over
// a button leaves the click to the button.
TEST(PlayerScreen, NoticesLeaveTheBarItsClicks) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->push_toast("Speed 1.5\u00D7", ToastKind::Info);
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect notices = marks.rect("notices");
  EXPECT_GT(notices.GetHeight(), 10.0f);
  EXPECT_LE(notices.Max.y, marks.rect("player-seek").Min.y - 27.0f) << "over the seek bar or its time label";
  EXPECT_LE(notices.Max.y, marks.rect("player-fullscreen").Min.y);

  // A notice right over ⛶: the click still reaches it.
  const ImRect button = marks.rect("player-fullscreen");
  fixture.notices_at = NoticeOffset{1280.0f - button.Max.x - 4.0f, 740.0f - button.Max.y - 4.0f};
  settle(ui, page);
  ASSERT_TRUE(marks.rect("notices").Contains(button.GetCenter()));
  ui.click(button.GetCenter(), page);
  EXPECT_TRUE(fixture.app->fullscreen);
}

// With a side panel open the notices keep to the top of the picture, left
// of the panel and under the top bar and the stream information box: the
// bottom of the picture is the subtitles'.
TEST(PlayerScreen, NoticesKeepClearOfSubtitlesAndPanels) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->push_toast("Speed 1\u00D7", ToastKind::Info);
  fixture.app->push_toast("Sleep timer: pausing in 15 minutes", ToastKind::Info);
  auto page = [&] { fixture.draw(); };
  for (const ImVec2 size : {ImVec2(1280.0f, 740.0f), ImVec2(960.0f, 600.0f)}) {
    for (const bool stats : {false, true}) {
      SCOPED_TRACE(::testing::Message() << size.x << (stats ? " with the stream information" : ""));
      ImGui::GetIO().DisplaySize = size;
      fixture.app->show_panel(OverlayPanel::PlaybackSettings);
      fixture.app->show_stats = stats;
      fixture.app->readings.stream_info = {{"Video", "h264 1280\u00D7720"}, {"Buffer", "20.0 s"}};
      fixture.app->last_activity = fixture.app->gui_time;
      settle(ui, page);
      const ImRect notices = marks.rect("notices");
      EXPECT_GT(notices.GetHeight(), 40.0f);
      EXPECT_LT(notices.Max.y, size.y * 0.5f) << "the subtitles' half of the picture";
      EXPECT_FALSE(notices.Overlaps(marks.rect("side-panel")));
      EXPECT_GE(notices.Min.y, marks.rect("player-back").Max.y);
      EXPECT_GE(notices.Min.y, marks.rect("player-close").Max.y);
      EXPECT_LE(notices.Max.y, marks.rect("player-seek").Min.y);
      EXPECT_GE(notices.Min.x, 0.0f);
      if (stats) {
        EXPECT_FALSE(notices.Overlaps(marks.rect("stream-info")));
      }
    }
  }
}

// With the pointer resting on ⏸, the controls hide; the next click there
// brings them back and pauses, as it would with them shown.
TEST(PlayerScreen, AClickAfterTheControlsHidActs) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImVec2 pause = marks.centre("player-pause");
  ui.move_mouse(pause);
  settle(ui, page);
  fixture.app->gui_time += 4.0;
  marks.clear();
  settle(ui, page);
  ASSERT_FALSE(marks.has("player-pause")) << "the controls still show";
  ui.press_mouse(true);
  ui.frame(page);
  ui.press_mouse(false);
  ui.frame(page);
  EXPECT_TRUE(fixture.app->readings.paused);
  EXPECT_EQ(fixture.harness.player->pauses, std::vector<bool>{true});
  EXPECT_TRUE(marks.has("player-pause"));
}

// The mini player's picture takes a click that comes in the same frame as
// the pointer.
TEST(MiniPlayer, AClickArrivingWithThePointerOpensThePlayer) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->leave_player_view();
  auto page = [&] { fixture.draw(); };
  ui.move_mouse(ImVec2(10, 10));
  settle(ui, page);
  const ImRect video = marks.rect("mini-video");
  ui.move_mouse(ImVec2(video.GetCenter().x, video.Max.y - 12.0f));
  ui.press_mouse(true);
  ui.frame(page);
  ui.press_mouse(false);
  ui.frame(page);
  EXPECT_EQ(fixture.app->screen.kind, Screen::Kind::Player);
}

TEST(PlayerScreen, TheWheelStepsTheVolumeOverThePictureAndTheSlider) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->readings.volume = fixture.app->store.settings.volume = 50.0;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  auto wheel_at = [&](ImVec2 at, float notches) {
    ui.move_mouse(at);
    ui.frame(page);
    ImGui::GetIO().AddMouseWheelEvent(0.0f, notches);
    ui.frame(page);
  };
  wheel_at(ImVec2(200, 300), 1.0f);  // the picture
  EXPECT_EQ(fixture.app->readings.volume, 55.0);
  wheel_at(marks.centre("player-volume"), -2.0f);
  EXPECT_EQ(fixture.app->readings.volume, 45.0);
  wheel_at(ImVec2(marks.centre("player-seek").x, marks.rect("player-pause").Max.y + 8.0f), 1.0f);
  EXPECT_EQ(fixture.app->readings.volume, 50.0) << "the bar's empty part is picture";
  // Over a side panel the wheel is the panel's.
  fixture.app->overlay = OverlayPanel::Audio;
  settle(ui, page);
  wheel_at(marks.centre("panel-close"), 1.0f);
  EXPECT_EQ(fixture.app->readings.volume, 50.0);
  EXPECT_EQ(fixture.app->store.settings.volume, 50.0);
}

// Held down, the volume and seek arrows repeat; Page Down counts once.
TEST(PlayerKeys, HeldArrowsRepeat) {
  HeadlessUi ui;
  struct Count {
    int presses = 0, repeats = 0, page_downs = 0;
  } count;
  bool held = false;
  auto page = [&] {
    const PlayerKeys keys = read_player_keys();
    count.presses += keys.volume_down == KeyStroke::Press;
    count.repeats += keys.volume_down == KeyStroke::Repeat;
    count.page_downs += keys.page_down;
    held = player_key_held();
  };
  ImGui::GetIO().AddKeyEvent(ImGuiKey_DownArrow, true);
  ImGui::GetIO().AddKeyEvent(ImGuiKey_PageDown, true);
  for (int i = 0; i < 60; ++i) ui.frame(page);  // one second
  EXPECT_TRUE(held);
  EXPECT_EQ(count.presses, 1);
  EXPECT_GE(count.repeats, 10);
  EXPECT_EQ(count.page_downs, 1);
  ImGui::GetIO().AddKeyEvent(ImGuiKey_DownArrow, false);
  ImGui::GetIO().AddKeyEvent(ImGuiKey_PageDown, false);
  ui.frame(page);
  EXPECT_FALSE(held);
}

// While the controls show, the subtitles are asked to sit above them; when
// they hide, and in the mini player, back in their place.
TEST(PlayerScreen, SubtitlesClearTheControls) {
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  RecordingPlayer& player = *fixture.harness.player;
  auto page = [&] { fixture.draw(); };
  ui.move_mouse(ImVec2(300, 300));
  settle(ui, page);
  EXPECT_EQ(player.last_set("sub-pos"), "85");  // 110 px of 740
  fixture.app->gui_time += 4.0;
  settle(ui, page);
  EXPECT_EQ(player.last_set("sub-pos"), "100");
  ui.move_mouse(ImVec2(310, 300));
  settle(ui, page);
  EXPECT_EQ(player.last_set("sub-pos"), "85");
  fixture.app->leave_player_view();
  settle(ui, page);
  EXPECT_EQ(player.last_set("sub-pos"), "100");
}

// An open side panel keeps the picture, and its subtitles, left of it; the
// mini player and a closed panel give the whole width back.
TEST(PlayerScreen, SubtitlesStayClearOfAnOpenPanel) {
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  RecordingPlayer& player = *fixture.harness.player;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  EXPECT_EQ(player.last_set("video-margin-ratio-right"), "0");
  for (OverlayPanel panel : {OverlayPanel::Subtitles, OverlayPanel::Audio, OverlayPanel::PlaybackSettings}) {
    fixture.app->show_panel(panel);
    settle(ui, page);
    EXPECT_EQ(player.last_set("video-margin-ratio-right"), "0.314");  // 402 px of 1280
    EXPECT_EQ(player.last_set("sub-use-margins"), "no");
  }
  fixture.app->show_panel(std::nullopt);
  settle(ui, page);
  EXPECT_EQ(player.last_set("video-margin-ratio-right"), "0");
  EXPECT_EQ(player.last_set("sub-use-margins"), "yes");
  // The channel list over a channel; told once, not every frame.
  fixture.play_channel(5, 1);
  fixture.app->show_panel(OverlayPanel::Channels);
  const size_t before = player.properties_set.size();
  settle(ui, page);
  EXPECT_EQ(player.last_set("video-margin-ratio-right"), "0.314");
  EXPECT_EQ(std::count_if(player.properties_set.begin() + static_cast<std::ptrdiff_t>(before),
                          player.properties_set.end(),
                          [](const auto& set) { return set.first == "video-margin-ratio-right"; }),
            1);
  fixture.app->leave_player_view();
  settle(ui, page);
  EXPECT_EQ(player.last_set("video-margin-ratio-right"), "0");
}

// A film whose connection was lost for good: its time and its seek bar both go
// (the dialog says where it stopped), as they do once any session has ended.
TEST(PlayerScreen, AFilmLostForGoodShowsNeitherTimeNorSeekBar) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  NowPlaying& session = *fixture.app->now_playing;
  session.reconnecting = true;
  session.duration_seen = 600.0;
  session.resume_at = 120.0;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  ASSERT_TRUE(marks.has("player-seek"));
  session.status = PlaybackStatus{PlaybackState::Failed, kFilmBrokeOffMessage, false, true};
  fixture.app->readings.duration = 0.0;
  fixture.app->readings.position = 0.0;
  marks.clear();
  settle(ui, page);
  EXPECT_TRUE(marks.has("player-try-again"));
  EXPECT_FALSE(marks.has("player-seek"));
  // Stale readings of the stream that went make no bar either.
  fixture.app->readings.duration = 600.0;
  fixture.app->readings.position = 120.0;
  marks.clear();
  settle(ui, page);
  EXPECT_FALSE(marks.has("player-seek"));
}

// A finished film shows ▶ resting, no time; a failed channel still steps.
TEST(PlayerScreen, AnEndedSessionHasNothingToPause) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  fixture.app->now_playing->status = PlaybackStatus{PlaybackState::Finished, ""};
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  ui.click(marks.centre("player-pause"), page);
  ui.click(marks.centre("player-forward10"), page);
  EXPECT_TRUE(fixture.harness.player->pauses.empty());
  EXPECT_TRUE(fixture.harness.player->seeks.empty());

  fixture.play_channel(5, 1);
  fixture.app->now_playing->status = PlaybackStatus{PlaybackState::Failed, "loading failed"};
  settle(ui, page);
  ui.click(marks.centre("player-next"), page);
  EXPECT_EQ(fixture.app->now_playing->item.key(), fixture.app->catalog->live.items[2].key());
}

// The channel list opens with the playing channel in view, and brings a
// channel started meanwhile back into view.
TEST(ChannelList, OpensOnThePlayingRow) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  ImGui::GetIO().DisplaySize = ImVec2(960.0f, 600.0f);
  fixture.play_channel(40, 25);
  fixture.app->overlay = OverlayPanel::Channels;
  auto page = [&] { fixture.draw(); };
  marks.clear();
  ui.frame(page);
  EXPECT_TRUE(marks.has("channel-row-25")) << "in its first frame";
  EXPECT_FALSE(marks.has("channel-row-0"));
  settle(ui, page);
  const ImRect close = marks.rect("channels-close");
  const ImRect row = marks.rect("channel-row-25");
  EXPECT_GT(row.Min.y, close.Max.y);
  EXPECT_LT(row.Max.y, 600.0f - 60.0f);

  // Page Down to the channel below the list's end.
  fixture.app->step_channel(+8);
  for (int i = 0; i < 3; ++i) {
    marks.clear();
    ui.frame(page);
  }
  EXPECT_TRUE(marks.has("channel-row-33"));
}

// The search plays its first match on Enter and keeps the keyboard: ↓ moves
// in the list, not the volume, and Escape empties it before closing it.
TEST(ChannelList, EnterInTheSearchPlaysTheChosenMatch) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_channel(40, 25);
  const double volume = fixture.app->store.settings.volume;
  fixture.app->overlay = OverlayPanel::Channels;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  ui.click(marks.centre("channels-search"), page);
  ImGui::GetIO().AddInputCharactersUTF8("3");  // Channel 3, 13, 23, 30…39
  settle(ui, page);
  const auto playing = [&] { return std::string(fixture.app->now_playing->item.key()); };
  struct Step {
    ImGuiKey key;
    std::string playing;
  } steps[] = {{ImGuiKey_Enter, "Channel:3"},     {ImGuiKey_DownArrow, "Channel:3"},
               {ImGuiKey_DownArrow, "Channel:3"}, {ImGuiKey_KeypadEnter, "Channel:23"},
               {ImGuiKey_UpArrow, "Channel:23"},  {ImGuiKey_Enter, "Channel:13"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(ImGui::GetKeyName(step.key));
    ui.press_key(step.key, page);
    settle(ui, page);
    EXPECT_EQ(playing(), step.playing);
    EXPECT_EQ(fixture.app->channel_search, "3");
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the search keeps the keyboard";
  }
  // Each channel starts at the saved volume: ↑/↓ changed neither.
  EXPECT_EQ(fixture.app->store.settings.volume, volume);
  EXPECT_EQ(fixture.app->readings.volume, volume);
  EXPECT_EQ(fixture.app->overlay, OverlayPanel::Channels);

  // Typing goes on in the field: another text chooses its first match again.
  ImGui::GetIO().AddInputCharactersUTF8("9");
  settle(ui, page);
  EXPECT_EQ(fixture.app->channel_search, "39");
  ui.press_key(ImGuiKey_Enter, page);
  EXPECT_EQ(playing(), "Channel:39");

  ui.press_key(ImGuiKey_Escape, page);
  settle(ui, page);
  EXPECT_EQ(fixture.app->channel_search, "");
  EXPECT_EQ(fixture.app->overlay, OverlayPanel::Channels);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  ui.press_key(ImGuiKey_Escape, page);
  EXPECT_FALSE(fixture.app->overlay);
  EXPECT_EQ(fixture.app->screen.kind, Screen::Kind::Player);
}

// A stream without a picture shows whose sound it is, on the player screen
// and in the mini player; a stream with one, or one whose first picture is
// still to come, does not.
TEST(PlayerScreen, AStreamWithoutAPictureShowsWhoseSoundItIs) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  ImGui::GetIO().DisplaySize = ImVec2(960.0f, 600.0f);
  fixture.play_film(0.0);
  auto page = [&] { fixture.draw(); };
  struct Case {
    bool audio_only, awaiting_picture, shown;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audio_only * 10 + c.awaiting_picture);
    fixture.app->readings.audio_only = c.audio_only;
    fixture.app->readings.awaiting_picture = c.awaiting_picture;
    settle(ui, page);
    marks.clear();
    ui.frame(page);
    EXPECT_EQ(marks.has("player-audio-only"), c.shown);
  }
  fixture.app->readings.audio_only = true;
  settle(ui, page);
  const ImRect card = marks.rect("player-audio-only");
  EXPECT_NEAR(card.GetCenter().x, 480.0f, 1.0f);
  EXPECT_NEAR(card.GetCenter().y, 300.0f, 1.0f);

  fixture.app->leave_player_view();
  settle(ui, page);
  const ImRect video = marks.rect("mini-video");
  const ImRect small = marks.rect("mini-audio-only");
  EXPECT_TRUE(video.Contains(small));
  EXPECT_NEAR(small.GetCenter().x, video.GetCenter().x, 1.0f);
}

// While a look at a failed stream's address runs, the dialog says
// "Checking…" with its buttons where they stay once the cause comes.
TEST(PlayerScreen, TheFailureDialogKeepsItsButtonsWhileItChecks) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  NowPlaying& session = *fixture.app->now_playing;
  session.status = PlaybackStatus{PlaybackState::Failed, "loading failed"};
  session.address_look = AddressLook::Running;
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect checking = marks.rect("player-try-again");
  session.status.message =
      "The server name \u201Cprovider-with-a-rather-long-name.example\u201D wasn't found. Check your internet "
      "connection; if it works, the provider's address may have changed.";
  session.address_look = AddressLook::Done;
  settle(ui, page);
  const ImRect known = marks.rect("player-try-again");
  EXPECT_EQ(known.Min.x, checking.Min.x);
  EXPECT_EQ(known.Min.y, checking.Min.y);
}

// While the look before "Open in …" runs, the dialog says so and its button cancels the look, where "Open in …"
// stood.
TEST(PlayerScreen, TheFailureDialogCancelsTheLookBeforeAHandOver) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  NowPlaying& session = *fixture.app->now_playing;
  session.status = PlaybackStatus{PlaybackState::Failed, "loading failed"};
  auto page = [&] { fixture.draw(); };
  settle(ui, page);
  const ImRect open_in = marks.rect("player-open-in");
  fixture.app->hand_over_check = HandOverCheck{1, session.number};
  const std::shared_ptr<std::atomic<bool>> cancelled = fixture.app->hand_over_check->cancelled;
  settle(ui, page);
  EXPECT_EQ(marks.rect("player-open-in").Min.x, open_in.Min.x);
  ui.click(marks.centre("player-open-in"), page);
  EXPECT_FALSE(fixture.app->hand_over_check);
  EXPECT_TRUE(cancelled->load());
  EXPECT_EQ(fixture.app->now_playing->status.state, PlaybackState::Failed);
}

// An address no player opens: the dialog says why and offers no second try
// (nor another player, which refuses it too).
TEST(PlayerScreen, ARefusedAddressOffersOnlyBack) {
  MarkRecorder marks;
  PlayerFixture fixture;
  HeadlessUi ui;
  fixture.play_film(600.0);
  NowPlaying& session = *fixture.app->now_playing;
  auto page = [&] { fixture.draw(); };
  session.status = PlaybackStatus{PlaybackState::Failed, "loading failed"};
  settle(ui, page);
  EXPECT_TRUE(marks.has("player-try-again"));
  EXPECT_TRUE(marks.has("player-open-in"));
  session.status = PlaybackStatus{
      PlaybackState::Failed, "Kerno doesn't open file:// addresses from a playlist that came over the network.", true};
  marks.clear();
  settle(ui, page);
  EXPECT_TRUE(marks.has("player-dialog-back"));
  EXPECT_FALSE(marks.has("player-try-again"));
  EXPECT_FALSE(marks.has("player-open-in"));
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
