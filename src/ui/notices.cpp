/*
 * Draws the current notices as a column pinned to the bottom-right corner of the main viewport,
 * inset by the given offset, which the pointer passes straight through. Each toast becomes a
 * bordered, rounded child window 380 px wide whose height follows its text. It holds a dot
 * coloured by the toast's kind, then the wrapped text. The column is raised above the other
 * windows every frame, and its rectangle is marked under the name "notices".
 */
#include "ui/notices.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "theme/palette.hpp"
#include "widgets/basics.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// A value outside the three kinds falls through the switch and gets the soft accent.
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

void notice_area(const std::vector<Toast>& toasts, NoticeOffset offset) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The pivot (1, 1) makes this point the window's bottom-right corner, so the column grows up and
  // to the left. With a 1280×720 viewport at the origin and offsets of 24 and 24, the corner sits
  // at (1256, 696).
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - offset.right,
                                 viewport->Pos.y + viewport->Size.y - offset.bottom),
                          ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  StyleVars area_vars;
  area_vars.set(ImGuiStyleVar_WindowPadding, ImVec2(0, 0)).set(ImGuiStyleVar_ItemSpacing, ImVec2(0, 6));
  ImGui::Begin("##notices", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | kNoPointer);
  ImGuiWindow* column = ImGui::GetCurrentWindow();
  ImGui::BringWindowToDisplayFront(column);
  mark_rect("notices", column->Pos, ImVec2(column->Pos.x + column->Size.x, column->Pos.y + column->Size.y));
  int index = 0;
  for (const Toast& toast : toasts) {
    // Numbering the IDs keeps each child named "toast" distinct, even when two notices have the
    // same text.
    ImGui::PushID(index++);
    StyleColors colours;
    colours.set(ImGuiCol_ChildBg, palette::SURFACE_RAISED).set(ImGuiCol_Border, palette::BORDER);
    StyleVars vars;
    vars.set(ImGuiStyleVar_ChildRounding, 10.0f)
        .set(ImGuiStyleVar_ChildBorderSize, 1.0f)
        .set(ImGuiStyleVar_WindowPadding, ImVec2(16, 11))
        .set(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    ImGui::BeginChild("toast", ImVec2(380, 0),
                      ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding,
                      kNoPointer);
    const ImVec2 dot = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(8, 16));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot.x + 4, dot.y + 8), 3.5f, notice_colour(toast.kind));
    ImGui::SameLine();
    // Notices name channels and playlists: the label draws them in any script.
    label(toast.text, ImGui::GetFontSize(), palette::TEXT, FontFace::Regular, TextWrap::AtWidth);
    ImGui::EndChild();
    vars.pop();
    colours.pop();
    ImGui::PopID();
  }
  ImGui::End();
}

}  // namespace kerno
