/*
 * Starts a toolkit frame; when Tab or a focus request moves the keyboard, the first queued text
 * event and every event after it sit out NewFrame and are queued again once it returns.
 */
#include "shell/typed_text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace kerno::shell {

void new_frame_keeping_typed_text() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool focus_moves = (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_IsTabbing)) ||
                           g.NavNextActivateId != 0;
  ImVector<ImGuiInputEvent> held;
  if (focus_moves) {
    for (int i = 0; i < g.InputEventsQueue.Size; ++i) {
      if (g.InputEventsQueue[i].Type != ImGuiInputEventType_Text) continue;
      // Later events go along too, so input keeps its order.
      for (int j = i; j < g.InputEventsQueue.Size; ++j) held.push_back(g.InputEventsQueue[j]);
      g.InputEventsQueue.resize(i);
      break;
    }
  }
  ImGui::NewFrame();
  for (const ImGuiInputEvent& event : held) g.InputEventsQueue.push_back(event);
}

}  // namespace kerno::shell
