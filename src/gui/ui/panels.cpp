#include "ui/panels.hpp"

#include "player_ui/player_ui.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"
#include "ui/sidebar.hpp"
#include "ui/top_bar.hpp"
#include "widgets/style_scope.hpp"

namespace kerno {
namespace {

// A fixed, undecorated window filled with `fill`; false when it draws nothing.
bool begin_panel(const char* name, ImVec2 position, ImVec2 size, ImVec2 padding, ImU32 fill) {
  ImGui::SetNextWindowPos(position);
  ImGui::SetNextWindowSize(size);
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, padding)
      .set(ImGuiStyleVar_WindowRounding, 0.0f)
      .set(ImGuiStyleVar_WindowBorderSize, 0.0f);
  StyleColors colours;
  colours.set(ImGuiCol_WindowBg, fill);
  return ImGui::Begin(name, nullptr, kPanelFlags | ImGuiWindowFlags_NoScrollWithMouse);
}

}  // namespace

void draw_panels(const App& app, PanelResources& resources, Intents& intents) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;

  if (begin_panel("##sidebar", ImVec2(0, 0), ImVec2(kSidebarWidth, display.y), ImVec2(14.0f, 18.0f), palette::SIDEBAR))
    sidebar_panel(app, resources.brand, intents);
  ImGui::End();

  const float right_width = std::max(display.x - kSidebarWidth, 0.0f);
  // Margins: 24 left, 20 right, 14 top, 12 bottom (the padding is symmetric: the left side is indented).
  if (begin_panel("##top-bar", ImVec2(kSidebarWidth, 0), ImVec2(right_width, kTopBarHeight), ImVec2(20.0f, 14.0f),
                  palette::BG)) {
    ImGui::SetCursorPosX(24.0f);
    top_bar_panel(app, intents);
  }
  ImGui::End();

  // The pages end above the mini player while it shows.
  const float page_height = std::max(display.y - kTopBarHeight - mini_player_room(app), 0.0f);
  if (begin_panel("##central", ImVec2(kSidebarWidth, kTopBarHeight), ImVec2(right_width, page_height),
                  ImVec2(24.0f, 4.0f), palette::BG))
    central_panel(app, resources.images, resources.brand, intents);
  ImGui::End();
}

}  // namespace kerno
