#include "ui/panels.hpp"

#include <algorithm>

#include "app/browse_rules.hpp"
#include "pages/page_parts.hpp"
#include "player_ui/player_layout.hpp"
#include "player_ui/player_ui.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/central_panel.hpp"
#include "ui/sidebar.hpp"
#include "ui/top_bar.hpp"
#include "widgets/style_scope.hpp"

namespace kerno {
namespace {

constexpr ImVec2 kPagePadding(24.0f, 4.0f);

// False when it draws nothing.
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

float mini_player_width(float window_width) {
  // The Live TV page's right-hand column begins this far from the window's
  // right edge: from there on the mini player covers no channel row.
  const float page_width = window_width - kSidebarWidth - 2.0f * kPagePadding.x;
  const float column_left = kPagePadding.x + browse_columns(page_width, ItemKind::Live).channel_panel;
  return std::clamp(column_left - kMiniPlayerMargin, 1.0f, kMiniPlayerWidth);
}

std::optional<ImRect> mini_player_cover(const App& app, ImVec2 display) {
  if (!mini_player_shown(app)) return std::nullopt;
  const float width = mini_player_width(display.x);
  const ImVec2 max(display.x - kMiniPlayerMargin, display.y - kMiniPlayerMargin);
  return ImRect(ImVec2(max.x - width, max.y - mini_player_height(width)), max);
}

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

  // The pages keep the whole height; what the mini player covers of their
  // scroll areas gives way.
  set_page_cover(mini_player_cover(app, display));
  if (begin_panel("##central", ImVec2(kSidebarWidth, kTopBarHeight),
                  ImVec2(right_width, std::max(display.y - kTopBarHeight, 0.0f)), kPagePadding, palette::BG))
    central_panel(app, resources.images, resources.brand, intents);
  ImGui::End();
  set_page_cover(std::nullopt);
}

}  // namespace kerno
