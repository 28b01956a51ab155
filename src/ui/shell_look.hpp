#pragma once
// The look of the window around the pages, as one object the window program
// holds beside the App: the theme, the poster and logo loader with its six
// workers, the brand textures and the library screens' page hooks.
//
// Each frame, after App::begin_frame: begin_frame (finished images become
// textures; a click that changed the page keeps the rest of its double
// click), then, on every screen but the player's, draw_panels (sidebar,
// top bar, central panel; the App changes after all three are drawn).

#include "pages/library_screens.hpp"
#include "shell/window_shell.hpp"
#include "ui/click_gesture.hpp"
#include "ui/shell_frame.hpp"

namespace kerno {

class ShellLook {
 public:
  // On the interface thread, with the OpenGL context current.
  explicit ShellLook(shell::CreationContext& creation);

  void begin_frame(App& app);
  void draw_panels(App& app);

  ImageLoader& images() { return images_; }
  const BrandTextures& brand() const { return brand_; }
  // Filled in by the library screens.
  LibraryScreens& screens() { return screens_; }

 private:
  ImageLoader images_;
  BrandTextures brand_;
  LibraryScreens screens_;
  ClickGesture click_gesture_;
};

}  // namespace kerno
