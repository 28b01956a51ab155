#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "pages/pages.hpp"
#include "support/app_fakes.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "support/temp_data_dir.hpp"
#include "support/ui_checks.hpp"
#include "theme/palette.hpp"
#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {
namespace {

using testing::in_window;

class SettingsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_dark_scheme(ImGui::GetStyle());
    apply_text_styles(ImGui::GetStyle());
    app_ = harness_.start(Store{});
    loader_ = testing::offline_loader();
  }
  App& app() { return *app_; }
  // Where each card was drawn: "card-<id>", the pairing card "pairing-card".
  testing::MarkRecorder marks_;
  void settings_frames(float width, int count = 3) {
    ImGui::GetIO().DisplaySize = ImVec2(width, 4000.0f);
    for (int i = 0; i < count; ++i) {
      ui_.frame([&] {
        in_window([&] {
          Intents intents;
          settings_page(app(), intents);
          intents.apply_to(app());
        });
      });
    }
  }

  testing::TempDataDir data_;
  testing::AppHarness harness_;
  std::unique_ptr<App> app_;
  testing::HeadlessUi ui_;
  std::unique_ptr<ImageLoader> loader_;
  BrandTextures brand_{};
};

// Waiting for a code that does not come, the card draws nothing that moves:
// the program asks for no frame sooner than the card's 4 s cadence.
TEST_F(SettingsPages, TheWaitingPairingCardAsksForNoFramesOfItsOwn) {
  app().store.device.reset();
  app().device_sync_failed = true;
  app().begin_frame(1.0, {});
  settings_frames(1000.0f, 1);
  EXPECT_EQ(app().end_frame(1.0), std::chrono::seconds(4));
}

TEST_F(SettingsPages, TheColumnIsAtMost760PixelsWide) {
  for (const auto& [display, want] : {std::pair{600.0f, 600.0f}, std::pair{1200.0f, 760.0f}}) {
    marks_.clear();
    settings_frames(display);
    // The phone pairing card heads the same column.
    for (const char* card :
         {"card-video-player", "card-playlists", "card-your-data", "card-help", "card-shortcuts", "pairing-card"}) {
      ASSERT_TRUE(marks_.has(card)) << card;
      EXPECT_FLOAT_EQ(marks_.rect(card).GetWidth(), want) << card << " at " << display;
      EXPECT_FLOAT_EQ(marks_.rect(card).Min.x, 0.0f) << card;
    }
  }
}

TEST_F(SettingsPages, TheCustomProgramRowShowsOnlyForAnotherProgram) {
  settings_frames(900.0f);
  const float automatic = marks_.rect("card-video-player").GetHeight();
  app().store.settings.player = PlayerChoice::Custom;
  settings_frames(900.0f);
  const float custom = marks_.rect("card-video-player").GetHeight();
  EXPECT_GT(custom, automatic + 20.0f);
  app().store.settings.player = PlayerChoice::Vlc;
  settings_frames(900.0f);
  EXPECT_FLOAT_EQ(marks_.rect("card-video-player").GetHeight(), automatic);
}

// A choice's circle and a check box's square are about as tall as their
// label's line, not a field's 30 px, and a choice's hint starts where its
// label does.
TEST_F(SettingsPages, RadioCirclesAndCheckBoxesFitTheirLabels) {
  ImGui::GetIO().DisplaySize = ImVec2(900.0f, 4000.0f);
  for (int i = 0; i < 3; ++i) {
    ui_.frame([&] {
      in_window([&] {
        Intents intents;
        settings_page(app(), intents);
      });
    });
  }
  for (const char* name : {"player-Auto", "player-Vlc", "player-System"}) {
    ASSERT_TRUE(marks_.has(name)) << name;
    const ImRect radio = marks_.rect(name);
    EXPECT_GE(radio.GetHeight(), kBodySize) << name;
    EXPECT_LE(radio.GetHeight(), kBodySize + 6.0f) << name;
    const testing::VertexBox label = testing::colour_box(palette::TEXT, radio.Min, radio.Max);
    const testing::VertexBox hint = testing::colour_box(palette::TEXT_DIM, ImVec2(radio.Min.x, radio.Max.y),
                                                        ImVec2(radio.Max.x + 400.0f, radio.Max.y + 24.0f));
    ASSERT_TRUE(label.found && hint.found) << name;
    EXPECT_NEAR(hint.min.x, label.min.x, 2.0f) << name;
  }
  // The check boxes' squares are the circles' size.
  for (const char* name : {"auto-refresh", "live-hls"}) {
    ASSERT_TRUE(marks_.has(name)) << name;
    EXPECT_FLOAT_EQ(marks_.rect(name).GetHeight(), marks_.rect("player-Auto").GetHeight()) << name;
  }
}

class UpdateWindow : public SettingsPages {
 protected:
  // Draws the window's body; returns the choice and where its last item is.
  UpdateChoice body(ImRect* last = nullptr, float* bottom = nullptr) {
    Intents intents;
    update_dialog(app(), DialogClose::Stay, intents);
    const UpdateChoice choice = testing::last_asked<ask::UpdateAnswer>(intents).value().choice;
    if (last) *last = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (bottom) *bottom = ImGui::GetCursorPosY();
    return choice;
  }
};

TEST_F(UpdateWindow, InstallNowAndLaterAreReportedWhileNoDownloadRuns) {
  ImGui::GetIO().DisplaySize = ImVec2(800.0f, 600.0f);
  app().update = UpdateInfo{"0.7.0", "https://kerno.example/dl", "Faster start", "c2ln"};
  ImRect install;
  ui_.frame([&] { in_window([&] { EXPECT_EQ(body(&install), UpdateChoice::None); }); });
  EXPECT_NEAR(install.Max.x, 420.0f, 1.0f);  // "Install now" closes the row at the right edge

  UpdateChoice seen = UpdateChoice::None;
  ui_.click(install.GetCenter(), [&] {
    in_window([&] {
      const UpdateChoice choice = body();
      if (choice != UpdateChoice::None) seen = choice;
    });
  });
  EXPECT_EQ(seen, UpdateChoice::InstallNow);

  // During the download there are no buttons: the same click reports nothing.
  app().update_download = std::make_shared<UpdateDownloadProgress>();
  app().update_download->total = 1'000;
  app().update_download->received = 500;
  seen = UpdateChoice::None;
  ui_.click(install.GetCenter(), [&] {
    in_window([&] {
      const UpdateChoice choice = body();
      if (choice != UpdateChoice::None) seen = choice;
    });
  });
  EXPECT_EQ(seen, UpdateChoice::None);
  EXPECT_TRUE(testing::frame_uses_colour(palette::ACCENT));  // the bar's filled half
}

TEST_F(UpdateWindow, NotesAddTheirLinesOnlyWhenThereAreSome) {
  ImGui::GetIO().DisplaySize = ImVec2(800.0f, 600.0f);
  float with_notes = 0.0f, without_notes = 0.0f;
  app().update = UpdateInfo{"0.7.0", "https://kerno.example/dl", "", "c2ln"};
  ui_.frame([&] { in_window([&] { body(nullptr, &without_notes); }); });
  app().update->notes = "One line of notes";
  ui_.frame([&] { in_window([&] { body(nullptr, &with_notes); }); });
  const float line = ImGui::GetTextLineHeightWithSpacing();
  EXPECT_GT(with_notes - without_notes, 6.0f);
  EXPECT_LT(with_notes - without_notes, 6.0f + 2.0f * line);
}

// Notes of any length give up rows: the window, buttons included, fits the
// display with room for its margins.
TEST_F(UpdateWindow, LongNotesLeaveTheButtonsOnTheScreen) {
  for (const ImVec2 display : {ImVec2(1280.0f, 740.0f), ImVec2(960.0f, 600.0f)}) {
    ImGui::GetIO().DisplaySize = display;
    std::string notes;
    for (int i = 0; i < 400; ++i) notes += "Fixed a crash when a playlist had no channels.\n";
    app().update = UpdateInfo{"0.7.0", "https://kerno.example/dl", notes, "c2ln"};
    ImRect install;
    ui_.frame([&] { in_window([&] { body(&install); }); });
    EXPECT_GT(install.Min.y, display.y / 2.0f);  // the notes took the room they may
    EXPECT_LE(install.Max.y, display.y - 48.0f);
  }
}

}  // namespace
}  // namespace kerno
