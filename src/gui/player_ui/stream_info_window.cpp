/*
 * Draws the stream information box: a borderless window, taking no input, near the top right of
 * the viewport, with the label/value rows read from the player in two fixed-fit columns.
 * side_panel_room moves it left of an open side panel or channel list. It is raised above other
 * windows on every frame and sized to its rows. Nothing is drawn while no rows have been read.
 */
#include <vector>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "player_ui/overlays.hpp"
#include "player_ui/player_ui.hpp"
#include "player_ui/player_widgets.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

void stream_info_window(const App& app) {
  // Read with the player's other values at the start of the frame; empty
  // until the first read after the window was asked for.
  const std::vector<StreamInfoRow>& rows = app.readings.stream_info;
  if (rows.empty()) return;

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Left of an open side panel or channel list, which would cover it.
  const float room = side_panel_room(app);
  // Without an open panel, the box keeps 24 points from the right edge.
  const float right = room > 0.0f ? room : 24.0f;
  // Pivot (1, 0): the box's right edge sits at `right`, and its top 100 points below the
  // viewport's top.
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - right, viewport->Pos.y + 100.0f),
                          ImGuiCond_Always, ImVec2(1.0f, 0.0f));
  StyleColors colours;
  colours.set(ImGuiCol_WindowBg, palette::rgb(0, 0, 0, 185));
  StyleVars vars;
  vars.set(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f))
      .set(ImGuiStyleVar_WindowRounding, 10.0f)
      .set(ImGuiStyleVar_WindowBorderSize, 0.0f)
      .set(ImGuiStyleVar_CellPadding, ImVec2(7.0f, 2.0f));
  ImGui::Begin("##stream-info", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  // Fixed-fit sizing makes each column as wide as its widest cell.
  if (ImGui::BeginTable("##stream-info-rows", 2, ImGuiTableFlags_SizingFixedFit)) {
    for (const StreamInfoRow& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      label(row.label, 12.5f, palette::TEXT_MUTED);
      ImGui::TableNextColumn();
      label(row.value, kMonospaceSize, palette::WHITE, FontFace::Monospace);
    }
    ImGui::EndTable();
  }
  mark_window_rect("stream-info");
  ImGui::End();
  // `rows` is non-empty here, so front() exists.
  report_state("stream-info", rows.front().label);
}

}  // namespace kerno
