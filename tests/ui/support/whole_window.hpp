#pragma once
// The program's panels (sidebar, top bar, page) drawn over the whole window
// in headless frames with the program's fonts, so texts measure as they do
// on screen; what the tests click and measure comes back as marks.

#include <memory>

#include <imgui.h>

#include "app/app.hpp"
#include "images/image_loader.hpp"
#include "support/headless_ui.hpp"
#include "support/mark_recorder.hpp"
#include "typeset/fonts.hpp"
#include "theme/textures.hpp"

namespace kerno::testing {

class WholeWindow {
 public:
  explicit WholeWindow(App& app);
  ~WholeWindow();
  WholeWindow(const WholeWindow&) = delete;
  WholeWindow& operator=(const WholeWindow&) = delete;

  // Frames at `size` until the layout has settled; what they marked.
  const MarkRecorder& draw(ImVec2 size);
  const MarkRecorder& marks() const { return marks_; }
  // Clicks the middle of the mark `name` as drawn at `size`, applying what
  // each frame asked; false when the frame drew no such mark.
  bool click(const std::string& name, ImVec2 size);
  HeadlessUi& ui() { return *ui_; }

 private:
  void frame();

  App& app_;
  FontLibrary fonts_;
  std::unique_ptr<HeadlessUi> ui_;
  std::unique_ptr<ImageLoader> images_;
  BrandTextures brand_;
  MarkRecorder marks_;
};

}  // namespace kerno::testing
