/*
 * Draws notices as a column of bordered cards at the main viewport's right edge, at a top offset
 * when one is given and otherwise from the bottom. The column, and notices that pass on their own,
 * take no pointer input. A notice that lasts until dismissed lays its text out narrower to leave
 * room for a close button, which pushes DismissNotice with the notice's index. Each card's id
 * comes from its index in `toasts`.
 */
#include "ui/notices.hpp"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// The colour of the dot before a notice's text. The return after the switch covers values outside
// the enum.
ImU32 notice_colour(ToastKind kind) {
  switch (kind) {
    case ToastKind::Info: return palette::ACCENT_SOFT;
    case ToastKind::Success: return palette::SUCCESS;
    case ToastKind::Error: return palette::DANGER;
  }
  return palette::ACCENT_SOFT;
}

// Neither the column nor any notice in it takes the pointer: a child window
// does not inherit that from its parent.
constexpr ImGuiWindowFlags kNoPointer = ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav;

}  // namespace

void notice_area(const std::vector<Toast>& toasts, NoticeOffset offset, Intents& intents) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float right = viewport->Pos.x + viewport->Size.x - offset.right;
  // The pivot (1, 0) pins the column's top-right corner, so it grows downward; (1, 1) pins its
  // bottom-right corner, so it grows upward.
  if (offset.top)
    ImGui::SetNextWindowPos(ImVec2(right, viewport->Pos.y + *offset.top), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
  else
    ImGui::SetNextWindowPos(ImVec2(right, viewport->Pos.y + viewport->Size.y - offset.bottom), ImGuiCond_Always,
                            ImVec2(1.0f, 1.0f));
  StyleVars area_vars;
  area_vars.set(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).set(ImGuiStyleVar_ItemSpacing, ImVec2(0, 6));
  ImGui::Begin("##notices", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove |
                   kNoPointer);
  ImGuiWindow* column = ImGui::GetCurrentWindow();
  // Brought to the front every frame, so notices stay above windows opened after them.
  ImGui::BringWindowToDisplayFront(column);
  mark_rect("notices", column->Pos, ImVec2(column->Pos.x + column->Size.x, column->Pos.y + column->Size.y));
  for (size_t index = 0; index < toasts.size(); ++index) {
    const Toast& toast = toasts[index];
    const bool lasting = toast.life == ToastLife::UntilDismissed;
    // Ids by position: when a notice goes, the ones after it take over the earlier ids.
    ImGui::PushID(static_cast<int>(index));
    StyleColors colours;
    colours.set(ImGuiCol_ChildBg, palette::SURFACE_RAISED).set(ImGuiCol_Border, palette::BORDER);
    StyleVars vars;
    vars.set(ImGuiStyleVar_ChildRounding, 10.0f)
        .set(ImGuiStyleVar_ChildBorderSize, 1.0f)
        .set(ImGuiStyleVar_WindowPadding, ImVec2(16, 11))
        .set(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    // Only a notice that waits to be dismissed takes the pointer, for its ✖.
    ImGui::BeginChild("toast", ImVec2(380, 0),
                      ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding,
                      lasting ? ImGuiWindowFlags_NoNav : kNoPointer);
    const ImVec2 dot = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(8, 16));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot.x + 4, dot.y + 8), 3.5f, notice_colour(toast.kind));
    ImGui::SameLine();
    if (!lasting) {
      // Notices name channels and playlists: the label draws them in any script.
      label(toast.text, ImGui::GetFontSize(), palette::TEXT, FontFace::Regular, TextWrap::AtWidth, row_limit::kNotice);
    } else {
      constexpr float kClose = 32.0f;
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // Leaves room for the close button and the 8-pixel gap before it.
      const float width = ImGui::GetContentRegionAvail().x - kClose - 8.0f;
      const TextBlock text = text_label(toast.text, ImGui::GetFontSize(), palette::TEXT, width, row_limit::kNotice);
      // Reserves at least 24 pixels of height, so the button fits beside a one-row notice; the
      // text is painted at `at` afterward.
      ImGui::Dummy(ImVec2(width, std::max(text.extent.y, kClose - 8.0f)));
      paint_text_block(ImGui::GetWindowDrawList(), text, at);
      ImGui::SameLine(0.0f, 8.0f);
      // Raises the button 8 pixels above the text's top.
      ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, at.y - 8.0f));
      // The index refers to `toasts` as it was drawn this frame.
      if (icon_button("✖"_ui, toast.hand_over ? "Cancel" : "Dismiss").clicked) intents.push(ask::DismissNotice{index});
      if (marks_wanted()) mark_item("notice-dismiss-" + std::to_string(index));
    }
    ImGui::EndChild();
    // Popped in reverse order of pushing, after EndChild.
    vars.pop();
    colours.pop();
    ImGui::PopID();
  }
  ImGui::End();
}

}  // namespace kerno
