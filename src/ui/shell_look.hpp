#pragma once
// The look of the window around the pages, as one object the window program
// holds beside the App: the theme, the poster and logo loader with its six
// workers, the brand textures and the library screens' page hooks.
//
// Each frame, after App::begin_frame: begin_frame (finished images become
// textures, a new catalogue's scripts are added to the fonts), then, on every
// screen but the player's, draw_panels (sidebar, top bar, central panel; the
// App changes after all three are drawn).

#include <future>
#include <string>

#include "shell/window_shell.hpp"
#include "ui/library_screens.hpp"
#include "ui/shell_frame.hpp"

namespace kerno {

class ShellLook {
 public:
  // On the interface thread, with the OpenGL context current. The window's
  // fonts should be theme_font_setup() (WindowOptions::fonts).
  explicit ShellLook(shell::CreationContext& creation);

  void begin_frame(const App& app);
  void draw_panels(App& app);

  ImageLoader& images() { return images_; }
  const BrandTextures& brand() const { return brand_; }
  // Filled in by the library screens.
  LibraryScreens& screens() { return screens_; }

 private:
  FontLibrary& fonts_;
  RepaintHandle repainter_;
  // The characters of a new catalogue's names, gathered off the interface thread.
  std::future<std::string> catalog_characters_;
  ImageLoader images_;
  BrandTextures brand_;
  LibraryScreens screens_;
  uint64_t known_generation_ = 0;
};

}  // namespace kerno
