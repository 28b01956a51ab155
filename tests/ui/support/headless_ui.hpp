#pragma once
// Dear ImGui frames with no window and no renderer, for testing what widgets
// and pages return. Input goes in through the toolkit's event queue, as the
// window backend would send it.

#include <functional>

#include <imgui.h>

namespace kerno::testing {

class HeadlessUi {
 public:
  HeadlessUi();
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
