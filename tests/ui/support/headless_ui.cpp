#include "support/headless_ui.hpp"

namespace kerno::testing {

HeadlessUi::HeadlessUi(FontLibrary* fonts) : context_(ImGui::CreateContext(fonts ? fonts->atlas() : nullptr)) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1280.0f, 740.0f);
  // Glyphs load as text needs them, as with the window's renderer; frame()
  // plays the renderer's part for the atlas textures.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  if (fonts) io.FontDefault = fonts->get(FontFace::Regular);
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

void HeadlessUi::frame(const std::function<void()>& draw) {
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  // What a renderer does with the atlas: create, update and destroy its
  // textures when asked (there are no pixels to send anywhere).
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    if (texture->Status == ImTextureStatus_WantCreate) {
      texture->SetTexID(static_cast<ImTextureID>(0xA7000000u + static_cast<unsigned>(texture->UniqueID)));
      texture->SetStatus(ImTextureStatus_OK);
    } else if (texture->Status == ImTextureStatus_WantUpdates) {
      texture->SetStatus(ImTextureStatus_OK);
    } else if (texture->Status == ImTextureStatus_WantDestroy && texture->UnusedFrames > 0) {
      texture->SetTexID(ImTextureID_Invalid);
      texture->SetStatus(ImTextureStatus_Destroyed);
    }
  }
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
