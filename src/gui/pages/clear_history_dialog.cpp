// The question asked before the watch history of every playlist is cleared:
// "Clear history" or "Cancel"; the App clears it once the answer comes.

#include <imgui.h>

#include <string_view>

#include "pages/pages.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {

// An answer is pushed on every call: None while neither button was clicked, with the way the
// dialog was asked to close.
void clear_history_dialog(DialogClose close, Intents& intents) {
  constexpr float kWidth = 380.0f;
  // This zero-height placeholder fixes the dialog's width at 380 px.
  ImGui::Dummy(ImVec2(kWidth, 0.0f));
  label("Clear watch history?", 19.0f, palette::TEXT, bold_family());
  gap(4.0f);
  wrapped_paragraphs("What you watched in every playlist is removed. This can't be undone.", kBodySize,
                     palette::TEXT_MUTED, kWidth);
  gap(18.0f);
  const std::string_view clear_text = "Clear history";
  const std::string_view cancel_text = "Cancel";
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float left = ImGui::GetCursorPosX();
  // Right-aligns the pair. The cursor moves to 380 − Clear width − spacing − Cancel width, so
  // Clear ends at the dialog's right edge.
  ImGui::SetCursorPosX(left + kWidth - button_width(clear_text) - spacing - button_width(cancel_text));
  const bool cancel = secondary_button(cancel_text).clicked;
  mark_item("cancel-clear-history");
  ImGui::SameLine();
  const bool clear = primary_button(clear_text).clicked;
  mark_item("confirm-clear-history");
  // If both buttons report a click, Clear wins.
  const ConfirmChoice choice = clear ? ConfirmChoice::Confirm : cancel ? ConfirmChoice::Cancel : ConfirmChoice::None;
  intents.push(ask::ClearHistoryAnswer{choice, close});
}

}  // namespace kerno
