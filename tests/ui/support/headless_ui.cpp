/*
 * Runs Dear ImGui frames with no window and no GPU. The constructor makes a context on the font
 * library's atlas when one is given, with a fixed display size and no ini or log files. frame()
 * runs one whole frame, then stands in for the renderer: it answers the context's texture requests
 * and keeps a CPU copy of each texture's pixels in uploaded_, keyed by texture. The input helpers
 * queue events and run one frame after each, so every change of state lands in a frame of its own.
 */
#include "support/headless_ui.hpp"

#include <algorithm>

#include "shell/typed_text.hpp"

namespace kerno::testing {

HeadlessUi::HeadlessUi(FontLibrary* fonts)
    : context_(ImGui::CreateContext(fonts ? fonts->atlas() : nullptr)), fonts_(fonts) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1280.0f, 740.0f);
  // Glyphs load as text needs them, as with the window's renderer; frame()
  // plays the renderer's part for the atlas textures.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  // Widgets that push no font then draw with the library's regular face.
  if (fonts) io.FontDefault = fonts->get(FontFace::Regular);
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

void HeadlessUi::frame(const std::function<void()>& draw, float seconds) {
  ImGui::GetIO().DeltaTime = seconds;
  if (fonts_) fonts_->begin_frame();
  shell::new_frame_keeping_typed_text();
  draw();
  // Render completes the frame, so the context's texture list holds the requests a renderer must
  // handle before the next frame.
  ImGui::Render();
  // What a renderer does with the atlas: create, update and destroy its
  // textures when asked, keeping the pixels it was sent.
  for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
    if (texture->Status == ImTextureStatus_WantCreate) {
      const auto* pixels = static_cast<const unsigned char*>(texture->GetPixels());
      uploaded_[texture].assign(pixels, pixels + texture->GetSizeInBytes());
      // Each texture gets its own ID, made from its UniqueID, so draw commands can be matched to
      // it (texture_quad compares these IDs).
      texture->SetTexID(static_cast<ImTextureID>(0xA7000000u + static_cast<unsigned>(texture->UniqueID)));
      texture->SetStatus(ImTextureStatus_OK);
    } else if (texture->Status == ImTextureStatus_WantUpdates) {
      // Sizing the copy to the whole texture keeps every row offset below in range, even when the
      // texture has grown since it was created.
      std::vector<unsigned char>& copy = uploaded_[texture];
      copy.resize(static_cast<size_t>(texture->GetSizeInBytes()));
      for (const ImTextureRect& rect : texture->Updates)
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
          const auto* row = static_cast<const unsigned char*>(texture->GetPixelsAt(rect.x, y));
          // The destination is row-major. With rect.x 4, y 2, a width of 512 and 4 bytes a pixel,
          // the row starts at (2 * 512 + 4) * 4 = 4112.
          std::copy(row, row + rect.w * texture->BytesPerPixel,
                    copy.begin() + (static_cast<ptrdiff_t>(y) * texture->Width + rect.x) * texture->BytesPerPixel);
        }
      texture->SetStatus(ImTextureStatus_OK);
    } else if (texture->Status == ImTextureStatus_WantDestroy && texture->UnusedFrames > 0) {
      uploaded_.erase(texture);
      texture->SetTexID(ImTextureID_Invalid);
      texture->SetStatus(ImTextureStatus_Destroyed);
    }
  }
}

const std::vector<unsigned char>* HeadlessUi::uploaded(const ImTextureData* texture) const {
  auto found = uploaded_.find(texture);
  return found == uploaded_.end() ? nullptr : &found->second;
}

void HeadlessUi::move_mouse(ImVec2 position) { ImGui::GetIO().AddMousePosEvent(position.x, position.y); }

void HeadlessUi::press_mouse(bool down) { ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, down); }

// The move gets a frame of its own, so the widget is hovered before the press. The release comes
// in a later frame, which is when the toolkit reports a click.
void HeadlessUi::click(ImVec2 position, const std::function<void()>& draw) {
  move_mouse(position);
  frame(draw);
  press_mouse(true);
  frame(draw);
  press_mouse(false);
  frame(draw);
}

// Down for one frame and up for the next, so a key-press check sees a single press.
void HeadlessUi::press_key(ImGuiKey key, const std::function<void()>& draw) {
  ImGui::GetIO().AddKeyEvent(key, true);
  frame(draw);
  ImGui::GetIO().AddKeyEvent(key, false);
  frame(draw);
}

}  // namespace kerno::testing
