// The menu under the sidebar's playlist selector. However many playlists
// there are, it stays inside the window: they scroll in a list of their own.

#include <algorithm>
#include <string>

#include "pages/pages.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

constexpr float kRowHeight = 30.0f;

// The list follows the keys while the menu is open (the pages' shortcuts wait meanwhile).
void scroll_with_keys(float pitch) {
  float scroll = ImGui::GetScrollY();
  const float page = std::max(ImGui::GetWindowHeight() - pitch, pitch);
  if (ImGui::IsKeyPressed(ImGuiKey_UpArrow)) scroll -= pitch;
  if (ImGui::IsKeyPressed(ImGuiKey_DownArrow)) scroll += pitch;
  if (ImGui::IsKeyPressed(ImGuiKey_PageUp)) scroll -= page;
  if (ImGui::IsKeyPressed(ImGuiKey_PageDown)) scroll += page;
  if (ImGui::IsKeyPressed(ImGuiKey_Home, false)) scroll = 0.0f;
  if (ImGui::IsKeyPressed(ImGuiKey_End, false)) scroll = ImGui::GetScrollMaxY();
  scroll = std::clamp(scroll, 0.0f, ImGui::GetScrollMaxY());
  if (scroll != ImGui::GetScrollY()) ImGui::SetScrollY(scroll);
}

void playlist_rows(const App& app, float row_width, bool opening, SwitcherChoice& choice) {
  for (const Playlist& playlist : app.store.playlists) {
    const bool active = app.store.active == playlist.id;
    const std::string id = std::to_string(playlist.id);
    ImGui::PushID(id.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The name is painted, never used as a label: "##" or "%" in it stay text.
    if (ImGui::Selectable("##playlist", active, 0, ImVec2(row_width, kRowHeight))) choice.playlist = playlist.id;
    mark_item("switcher-" + id);
    if (active && opening) ImGui::SetScrollHereY(0.5f);
    // The name alone: the row's margins keep it off the edges, and spaces
    // after a right-to-left name would stand at its left, pushing it in.
    const TextBlock name = text_label(playlist.name, kBodySize, active ? palette::TEXT : palette::TEXT_SOFT,
                                      row_width - 16.0f, row_limit::kLine);
    paint_text_block(ImGui::GetWindowDrawList(), name, ImVec2(at.x + 8.0f, at.y + (kRowHeight - name.extent.y) * 0.5f));
    ImGui::PopID();
  }
}

}  // namespace

SwitcherChoice playlist_switcher_menu(const App& app, float popup_width, float selector_width, float bottom) {
  SwitcherChoice choice;
  const bool opening = ImGui::IsWindowAppearing();
  float width = 0.0f;
  if (popup_width > 0.0f) width = popup_width;
  if (selector_width - 10.0f > 0.0f) width = std::max(width, selector_width - 10.0f);
  ImGui::Dummy(ImVec2(width, 0.0f));
  label("SWITCH PLAYLIST", 11.0f, palette::TEXT_DIM, FontFace::SemiBold);

  // Below the list: half its spacing (the other half is the list's), 6 px,
  // the separator, 6 px, the two entries.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float spacing = style.ItemSpacing.y;
  const float footer = spacing * 0.5f + 6.0f + 1.0f + spacing + 6.0f + 2.0f * ImGui::GetTextLineHeight() + spacing;
  const float count = static_cast<float>(app.store.playlists.size());
  // A row's highlight takes in half the spacing above and below it: the list
  // keeps that much room at its top and bottom.
  const float rows = count > 0.0f ? count * kRowHeight + count * spacing : 0.0f;
  const float room = bottom - (ImGui::GetCursorScreenPos().y - spacing * 0.5f) - footer;
  // At least one row shows, however short the window.
  const float height = std::min(rows, std::max(room, std::min(rows, kRowHeight + spacing)));
  if (height > 0.0f) {
    const float row_width = std::max(selector_width - 10.0f, ImGui::GetContentRegionAvail().x);
    // The rows stand where they would without the list around them.
    gap(-spacing * 0.5f);
    StyleVars vars;
    vars.set(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, spacing * 0.5f));
    const bool open = ImGui::BeginChild("switcher-rows", ImVec2(row_width, height), ImGuiChildFlags_AlwaysUseWindowPadding);
    vars.pop();
    if (open) {
      const bool scrolls = ImGui::GetScrollMaxY() > 0.0f;
      playlist_rows(app, ImGui::GetContentRegionAvail().x, opening, choice);
      if (scrolls) scroll_with_keys(kRowHeight + spacing);
      mark_rect("switcher-list", ImGui::GetWindowPos(),
                ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), ImGui::GetWindowPos().y + ImGui::GetWindowHeight()));
    }
    ImGui::EndChild();
    gap(-spacing * 0.5f);
  }
  gap(6.0f);
  ImGui::Separator();
  gap(6.0f);
  if (ImGui::Selectable("➕  Add playlist"_ui.data())) choice.add = true;
  mark_item("switcher-add");
  if (ImGui::Selectable("📂  Manage playlists"_ui.data())) choice.manage = true;
  mark_item("switcher-manage");
  return choice;
}

}  // namespace kerno
