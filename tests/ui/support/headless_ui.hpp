#pragma once
// Dear ImGui frames with no window and no renderer, for testing what widgets
// and pages return. Input goes in through the toolkit's event queue, as the
// window backend would send it.

#include <functional>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "typeset/fonts.hpp"

namespace kerno::testing {

class HeadlessUi {
 public:
  // With `fonts`, the atlas holds the program's fonts (pages that look fonts
  // up need them); without, the toolkit's default font, which builds faster.
  explicit HeadlessUi(FontLibrary* fonts = nullptr);
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // One frame of `seconds` (1/60 s unless given) in which `draw` lays out widgets.
  void frame(const std::function<void()>& draw, float seconds = 1.0f / 60.0f);

  void move_mouse(ImVec2 position);
  void press_mouse(bool down);
  // Moves there, presses and releases, one frame each, drawing `draw` every frame.
  void click(ImVec2 position, const std::function<void()>& draw);
  // Presses `key` for one frame and releases it for the next, drawing `draw` in both.
  void press_key(ImGuiKey key, const std::function<void()>& draw);

  // The pixels of a texture as a renderer has them: its whole content when it
  // was created, then each region it was asked to update (null: never created).
  const std::vector<unsigned char>* uploaded(const ImTextureData* texture) const;

 private:
  ImGuiContext* context_ = nullptr;
  FontLibrary* fonts_ = nullptr;
  std::unordered_map<const ImTextureData*, std::vector<unsigned char>> uploaded_;
};

}  // namespace kerno::testing
