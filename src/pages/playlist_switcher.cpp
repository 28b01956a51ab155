// The menu under the sidebar's playlist selector: the saved playlists with
// the active one selected, "Add playlist" and "Manage playlists".

#include <algorithm>
#include <string>

#include "pages/pages.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

SwitcherChoice playlist_switcher_menu(const App& app, float popup_width, float selector_width) {
  SwitcherChoice choice;
  float width = 0.0f;
  if (popup_width > 0.0f) width = popup_width;
  if (selector_width - 10.0f > 0.0f) width = std::max(width, selector_width - 10.0f);
  ImGui::Dummy(ImVec2(width, 0.0f));
  label("SWITCH PLAYLIST", 11.0f, palette::TEXT_DIM, FontFace::SemiBold);

  const float row_width = std::max(selector_width - 10.0f, ImGui::GetContentRegionAvail().x);
  for (const Playlist& playlist : app.store.playlists) {
    const bool active = app.store.active == playlist.id;
    const std::string id = std::to_string(playlist.id);
    ImGui::PushID(id.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The name is painted, never used as a label: "##" or "%" in it stay text.
    if (ImGui::Selectable("##playlist", active, 0, ImVec2(row_width, 30.0f))) choice.playlist = playlist.id;
    mark_item("switcher-" + id);
    const std::string text = playlist.name + "   ";
    const TextBlock name = text_label(text, kBodySize, active ? palette::TEXT : palette::TEXT_SOFT, row_width - 16.0f, 1);
    paint_text_block(ImGui::GetWindowDrawList(), name, ImVec2(at.x + 8.0f, at.y + (30.0f - name.extent.y) * 0.5f));
    ImGui::PopID();
  }
  gap(6.0f);
  ImGui::Separator();
  gap(6.0f);
  if (ImGui::Selectable("\xE2\x9E\x95  Add playlist")) choice.add = true;
  mark_item("switcher-add");
  if (ImGui::Selectable("\xF0\x9F\x93\x82  Manage playlists")) choice.manage = true;
  mark_item("switcher-manage");
  return choice;
}

}  // namespace kerno
