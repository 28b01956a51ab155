// The toolkit and the frame schedule together, as the window loop drives them: frames only when the schedule asks,
// each as long as the wait before it, and no input after the pointer's one move.

#include <gtest/gtest.h>

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/frame_schedule.hpp"
#include "shell/pending_reveal.hpp"
#include "support/headless_ui.hpp"
#include "support/ui_checks.hpp"

namespace kerno {
namespace {

using shell::FrameSchedule;
using Clock = FrameSchedule::Clock;

struct Frames {
  int frames = 0;
  int frames_showing = 0;  // frames in which a tooltip showed
  Clock::duration until_shown{};
  bool shown_last = false;  // the last frame drawn showed one
};

class PendingReveal : public ::testing::Test {
 protected:
  // Frames while the schedule asks for them (a few more than any reveal takes end the run).
  Frames frames_until_idle() {
    Frames run;
    const Clock::time_point start = now_;
    while (auto next = schedule_.next_frame()) {
      const Clock::time_point at = std::max(now_, *next) + std::chrono::milliseconds(1);
      ui_.frame([&] { testing::in_window(draw_); }, std::chrono::duration<float>(at - now_).count());
      now_ = at;
      schedule_.frame_done(now_, false, shell::pending_reveal());
      ++run.frames;
      run.shown_last = shell::tooltip_shown();
      if (run.shown_last && run.frames_showing++ == 0) run.until_shown = now_ - start;
      if (run.frames > 40) break;
    }
    return run;
  }
  void move_mouse(ImVec2 to) {
    ui_.move_mouse(to);
    schedule_.input_arrived();
  }

  testing::HeadlessUi ui_;
  FrameSchedule schedule_;
  Clock::time_point now_{};
  std::function<void()> draw_;
};

void card(const char* id, bool with_tooltip) {
  ImGui::SetCursorPos(ImVec2(100.0f, 100.0f));
  ImGui::Button(id, ImVec2(160.0f, 240.0f));
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip) && with_tooltip) ImGui::SetTooltip("%s", "The whole name");
}

TEST_F(PendingReveal, APointerThatComesToRestOnACardInOneMoveShowsItsTooltipThenNoFrameFollows) {
  draw_ = [] { card("card", true); };
  move_mouse(ImVec2(20.0f, 20.0f));
  frames_until_idle();
  move_mouse(ImVec2(180.0f, 220.0f));
  const Frames run = frames_until_idle();
  EXPECT_TRUE(run.shown_last) << run.frames << " frames, no tooltip";
  EXPECT_EQ(run.frames_showing, 1) << "frames were drawn after the tooltip showed";
  EXPECT_LT(run.until_shown, std::chrono::milliseconds(500));
  EXPECT_LE(run.frames, 8);
}

TEST_F(PendingReveal, AnItemThatShowsNoTooltipLetsTheWindowIdleAfterItsDelays) {
  draw_ = [] { card("card", false); };
  move_mouse(ImVec2(20.0f, 20.0f));
  frames_until_idle();
  move_mouse(ImVec2(180.0f, 220.0f));
  const Frames run = frames_until_idle();
  EXPECT_EQ(run.frames_showing, 0);
  EXPECT_LE(run.frames, 8);
  EXPECT_FALSE(schedule_.next_frame());
}

TEST_F(PendingReveal, APopupTheProgramOpensWithoutInputShowsOnTheFrameAfter) {
  bool open_now = false;
  bool popup_showed = false;
  draw_ = [&] {
    if (open_now) ImGui::OpenPopup("notice");
    open_now = false;
    popup_showed = false;
    if (ImGui::BeginPopup("notice")) {
      ImGui::TextUnformatted("Done");
      popup_showed = !ImGui::GetCurrentWindowRead()->Hidden;
      ImGui::EndPopup();
    }
  };
  frames_until_idle();
  ASSERT_FALSE(schedule_.next_frame());
  // The frame a finished job asks for opens it.
  open_now = true;
  ui_.frame([&] { testing::in_window(draw_); });
  schedule_.frame_done(now_, false, shell::pending_reveal());
  EXPECT_FALSE(popup_showed);
  const Frames run = frames_until_idle();
  EXPECT_TRUE(popup_showed);
  EXPECT_EQ(run.frames, 1);
}

}  // namespace
}  // namespace kerno
