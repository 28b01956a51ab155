#include <gtest/gtest.h>

#include <string>

#include "support/headless_ui.hpp"
#include "widgets/style_scope.hpp"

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

// Channel names carry flags and emoji above U+FFFF: a text field must keep
// them as typed (a toolkit built with 16-bit characters turns them into U+FFFD).
TEST(HeadlessUi, TextFieldKeepsCharactersAboveTheBasicPlane) {
  FontLibrary fonts;
  testing::HeadlessUi ui(&fonts);
  char name[64] = "";
  bool focus = true;
  auto page = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("page");
    if (focus) ImGui::SetKeyboardFocusHere();
    focus = false;
    ImGui::InputText("##name", name, sizeof name);
    ImGui::End();
  };
  ui.frame(page);
  ui.frame(page);
  ImGui::GetIO().AddInputCharactersUTF8("TV \xF0\x9F\x93\xBA \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
  for (int i = 0; i < 3; ++i) ui.frame(page);
  EXPECT_STREQ(name, "TV \xF0\x9F\x93\xBA \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
}

// Typed as fast as a password manager types, Tab between the fields: the
// letter that comes with the Tab goes to the field the Tab moved to, however
// the frames fall between the keys.
TEST(HeadlessUi, TheLetterAfterATabGoesToTheNextField) {
  testing::HeadlessUi ui;
  for (int keys_per_frame : {1, 2, 4, 100}) {
    SCOPED_TRACE(keys_per_frame);
    char user[32] = "", password[32] = "";
    bool focus = true;
    auto page = [&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("login");
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      ImGui::InputText("##user", user, sizeof user);
      ImGui::InputText("##password", password, sizeof password);
      ImGui::End();
    };
    ui.frame(page);
    ui.frame(page);
    ImGuiIO& io = ImGui::GetIO();
    auto key = [&](ImGuiKey pressed, char typed) {
      io.AddKeyEvent(pressed, true);
      if (typed) io.AddInputCharacter(static_cast<unsigned>(typed));
      io.AddKeyEvent(pressed, false);
    };
    const std::string typed = "me\tp4ss";
    size_t next = 0;
    for (int frame = 0; frame < 60; ++frame) {
      for (int k = 0; k < keys_per_frame && next < typed.size(); ++k, ++next) {
        const char c = typed[next];
        if (c == '\t') key(ImGuiKey_Tab, 0);
        else if (c >= '0' && c <= '9') key(static_cast<ImGuiKey>(ImGuiKey_0 + (c - '0')), c);
        else key(static_cast<ImGuiKey>(ImGuiKey_A + (c - 'a')), c);
      }
      ui.frame(page);
    }
    EXPECT_STREQ(user, "me");
    EXPECT_STREQ(password, "p4ss");
  }
}

// Scoped pushes undo exactly what they pushed, early with pop() or at the end
// of the scope, so the style after a block is the style before it.
TEST(StyleScope, PopsWhatWasPushed) {
  testing::HeadlessUi ui;
  ui.frame([] {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float alpha = style.Alpha;
    const ImVec2 padding = style.WindowPadding;
    const ImVec4 text = style.Colors[ImGuiCol_Text];
    {
      StyleVars vars;
      vars.set(ImGuiStyleVar_Alpha, 0.5f).set(ImGuiStyleVar_WindowPadding, ImVec2(6, 0));
      StyleColors colours;
      colours.set(ImGuiCol_Text, IM_COL32(255, 0, 0, 255));
      EXPECT_EQ(style.Alpha, 0.5f);
      EXPECT_EQ(style.WindowPadding.x, 6.0f);
      EXPECT_EQ(style.Colors[ImGuiCol_Text].y, 0.0f);
      colours.pop();
      EXPECT_EQ(style.Colors[ImGuiCol_Text].y, text.y);
      EXPECT_EQ(style.Alpha, 0.5f);
    }
    EXPECT_EQ(style.Alpha, alpha);
    EXPECT_EQ(style.WindowPadding.x, padding.x);
    EXPECT_EQ(style.WindowPadding.y, padding.y);
  });
}

}  // namespace
}  // namespace kerno
