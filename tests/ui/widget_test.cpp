#include <gtest/gtest.h>

#include "support/headless_ui.hpp"

namespace kerno {
namespace {

// A page reports what the user did through the widgets' results: a click on a
// button comes back as true in exactly one frame, and only for that button.
TEST(HeadlessUi, ButtonReportsTheClickOnceAndOnlyForItself) {
  testing::HeadlessUi ui;
  int play_clicks = 0, stop_clicks = 0;
  ImVec2 play_centre{};
  auto page = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("page");
    if (ImGui::Button("Play")) ++play_clicks;
    play_centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                         (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    if (ImGui::Button("Stop")) ++stop_clicks;
    ImGui::End();
  };
  ui.frame(page);
  ui.frame(page);
  EXPECT_EQ(play_clicks, 0);

  ui.click(play_centre, page);
  ui.frame(page);
  EXPECT_EQ(play_clicks, 1);
  EXPECT_EQ(stop_clicks, 0);

  // A press outside any button clicks nothing.
  ui.click(ImVec2(1200, 700), page);
  EXPECT_EQ(play_clicks, 1);
  EXPECT_EQ(stop_clicks, 0);
}

}  // namespace
}  // namespace kerno
