#pragma once
// What the window program holds beside the App to draw it. Each frame, after
// App::begin_frame: begin_frame (finished images become textures), then, on
// every screen but the player's, draw_panels.

#include "shell/window_shell.hpp"
#include "ui/click_gesture.hpp"
#include "ui/panels.hpp"

namespace kerno {

class WindowResources {
 public:
  // On the interface thread, with the OpenGL context current.
  WindowResources(shell::CreationContext& creation, const BrandImages& brand);

  void begin_frame(const App& app, Intents& intents);
  void draw_panels(const App& app, Intents& intents);

  ImageLoader& images() { return images_; }
  const BrandTextures& brand() const { return brand_; }

 private:
  ImageLoader images_;
  BrandTextures brand_;
  ClickGesture click_gesture_;
};

}  // namespace kerno
