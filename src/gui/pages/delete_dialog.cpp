// The question asked before a playlist is deleted: "Delete" or "Cancel";
// the App deletes it once the answer comes.

#include <imgui.h>

#include <algorithm>
#include <string>

#include "display/display.hpp"
#include "pages/pages.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

// The name stays empty when no delete is pending or the playlist can no longer be found.
void delete_dialog(const App& app, DialogClose close, Intents& intents) {
  constexpr float kWidth = 400.0f;
  std::string name;
  if (app.pending_delete)
    if (const Playlist* playlist = app.store.find_playlist(*app.pending_delete)) name = playlist->name;
  ImGui::Dummy(ImVec2(kWidth, 0.0f));
  // However long the name, the question keeps a few rows: the buttons stay in view.
  wrapped_paragraphs("Delete " + quoted_name(name) + "?", 19.0f, palette::TEXT, kWidth, bold_family(), row_limit::kTitle);
  gap(4.0f);
  wrapped_paragraphs("Its favorites and watch history will be removed too. You can add it again later.", kBodySize,
                     palette::TEXT_MUTED, kWidth);
  gap(18.0f);
  DeleteChoice choice = DeleteChoice::None;
  const ImGuiStyle& style = ImGui::GetStyle();
  // The Delete button is 8 px wider than its measured width. It is drawn directly at a height of
  // 36 px.
  const float delete_width = button_width("Delete") + 8.0f;
  const float total = delete_width + style.ItemSpacing.x + button_width("Cancel");
  // max(0, …) keeps the pair from being pushed left of the cursor when the row is narrower than
  // the buttons.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - total));
  if (secondary_button("Cancel").clicked) choice = DeleteChoice::Cancel;
  mark_item("delete-cancel");
  ImGui::SameLine();
  // Set after Cancel is drawn, so only the Delete button takes the danger colours and 9 px
  // rounding.
  StyleColors colours;
  colours.set(ImGuiCol_Button, palette::DANGER)
      .set(ImGuiCol_ButtonHovered, palette::rgb(255, 115, 126))
      .set(ImGuiCol_ButtonActive, palette::rgb(230, 70, 84))
      .set(ImGuiCol_Text, palette::WHITE);
  StyleVars vars;
  vars.set(ImGuiStyleVar_FrameRounding, 9.0f);
  if (ImGui::Button("Delete", ImVec2(delete_width, 36.0f))) choice = DeleteChoice::Delete;
  mark_item("delete-confirm");
  // Pushed every call; choice stays None until a button is clicked.
  intents.push(ask::DeleteAnswer{choice, close});
}

}  // namespace kerno
