#include "support/headless_ui.hpp"

namespace kerno::testing {

HeadlessUi::HeadlessUi(FontLibrary* fonts) : context_(ImGui::CreateContext(fonts ? fonts->bake_now() : nullptr)) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1280.0f, 740.0f);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

void HeadlessUi::frame(const std::function<void()>& draw) {
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  draw();
  ImGui::Render();
}

void HeadlessUi::move_mouse(ImVec2 position) { ImGui::GetIO().AddMousePosEvent(position.x, position.y); }

void HeadlessUi::press_mouse(bool down) { ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, down); }

void HeadlessUi::click(ImVec2 position, const std::function<void()>& draw) {
  move_mouse(position);
  frame(draw);
  press_mouse(true);
  frame(draw);
  press_mouse(false);
  frame(draw);
}

}  // namespace kerno::testing
