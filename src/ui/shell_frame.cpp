/*
 * Lays out three fixed panels over the whole display every frame: the sidebar down the left at
 * full height, the top bar across the rest of the top, and the central panel below it. The sidebar
 * and the top bar return what the user asked for. Those intents change the App only after all
 * three panels are drawn, so every panel in a frame sees the same App.
 */
#include "ui/shell_frame.hpp"

#include "theme/palette.hpp"
#include "ui/central_panel.hpp"
#include "ui/sidebar.hpp"
#include "ui/top_bar.hpp"

namespace kerno {
namespace {

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollWithMouse;

// A fixed, undecorated window filled with `fill`; false when it draws nothing.
bool begin_panel(const char* name, ImVec2 position, ImVec2 size, ImVec2 padding, ImU32 fill) {
  ImGui::SetNextWindowPos(position);
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  const bool open = ImGui::Begin(name, nullptr, kPanelFlags);
  // The window takes its padding, rounding, border and fill when it begins, so all four are popped
  // at once.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  return open;
}

}  // namespace

void draw_shell_panels(App& app, ShellResources& resources, const LibraryScreens& screens) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  SidebarIntents sidebar;
  TopBarIntents top_bar;

  if (begin_panel("##sidebar", ImVec2(0, 0), ImVec2(kSidebarWidth, display.y), ImVec2(14.0f, 18.0f), kSidebarFill))
    sidebar = sidebar_panel(app, resources.brand, screens);
  // End follows every Begin, even when the panel draws nothing.
  ImGui::End();

  // Never negative: a display narrower than the sidebar gives the right-hand panels a width of
  // zero.
  const float right_width = std::max(display.x - kSidebarWidth, 0.0f);
  // Margins: 24 left, 20 right, 14 top, 12 bottom (the padding is symmetric: the left side is indented).
  if (begin_panel("##top-bar", ImVec2(kSidebarWidth, 0), ImVec2(right_width, kTopBarHeight), ImVec2(20.0f, 14.0f),
                  palette::BG)) {
    ImGui::SetCursorPosX(24.0f);
    top_bar = top_bar_panel(app);
  }
  ImGui::End();

  if (begin_panel("##central", ImVec2(kSidebarWidth, kTopBarHeight),
                  ImVec2(right_width, std::max(display.y - kTopBarHeight, 0.0f)), ImVec2(24.0f, 4.0f), palette::BG))
    central_panel(app, resources.images, screens);
  ImGui::End();

  apply_sidebar_intents(app, sidebar);
  apply_top_bar_intents(app, top_bar);
}

}  // namespace kerno
