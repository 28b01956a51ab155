#pragma once
// Dear ImGui frames with no window and no renderer, for testing what widgets
// and pages return. Input goes in through the toolkit's event queue, as the
// window backend would send it.

#include <functional>

#include <imgui.h>

#include "theme/fonts.hpp"

namespace kerno::testing {

class HeadlessUi {
 public:
  // With `fonts`, the atlas holds the program's fonts (pages that look fonts
  // up need them); without, the toolkit's default font, which builds faster.
  explicit HeadlessUi(FontLibrary* fonts = nullptr);
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // One frame of 1/60 s in which `draw` lays out widgets.
  void frame(const std::function<void()>& draw);

  void move_mouse(ImVec2 position);
  void press_mouse(bool down);
  // Moves there, presses and releases, one frame each, drawing `draw` every frame.
  void click(ImVec2 position, const std::function<void()>& draw);

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace kerno::testing
