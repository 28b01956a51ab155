#include "ui/click_gesture.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/intents.hpp"

namespace kerno {

void ClickGesture::begin_frame(const App& app, Intents& intents) {
  const ImGuiIO& io = ImGui::GetIO();
  const double now = ImGui::GetTime();
  const Shown shown{app.screen, app.any_dialog_open()};
  if (released_ && shown_ && shown != *shown_) armed_at_ = now;
  if (armed_at_ && now - *armed_at_ > io.MouseDoubleClickTime) armed_at_.reset();

  if (armed_at_ && io.MouseClicked[ImGuiMouseButton_Left]) {
    armed_at_.reset();
    // The toolkit counts a press as the second of a double click only near
    // the first and soon after it.
    if (io.MouseClickedCount[ImGuiMouseButton_Left] >= 2) {
      ImGui::SetKeyOwner(ImGuiKey_MouseLeft, ImGuiKeyOwner_Any, ImGuiInputFlags_LockUntilRelease);
      swallowing_ = true;
    }
  }
  if (swallowing_ && !io.MouseDown[ImGuiMouseButton_Left]) {
    swallowing_ = false;
    intents.push(ask::PlayClickedChannel{});
  }
  if (!armed_at_ && !swallowing_ && app.clicked_channel) intents.push(ask::ForgetClickedChannel{});

  shown_ = Shown{app.screen, app.any_dialog_open()};
  released_ = io.MouseReleased[ImGuiMouseButton_Left];
}

}  // namespace kerno
