/*
 * Draws the program's panels in headless frames. The constructor builds a HeadlessUi over the
 * owned font library, applies the dark scheme and text styles, and makes an offline image loader.
 * Each frame applies the intents the panels gathered to the app, so clicks change the app's state
 * between frames.
 */
#include "support/whole_window.hpp"

#include "support/ui_checks.hpp"
#include "theme/theme.hpp"
#include "ui/panels.hpp"

namespace kerno::testing {

WholeWindow::WholeWindow(App& app) : app_(app) {
  ui_ = std::make_unique<HeadlessUi>(&fonts_);
  apply_dark_scheme(ImGui::GetStyle());
  apply_text_styles(ImGui::GetStyle());
  images_ = offline_loader();
}

WholeWindow::~WholeWindow() {
  images_.reset();
  ui_.reset();
}

void WholeWindow::frame() {
  PanelResources resources{*images_, brand_};
  Intents intents;
  draw_panels(app_, resources, intents);
  intents.apply_to(app_);
}

const MarkRecorder& WholeWindow::draw(ImVec2 size) {
  ImGui::GetIO().DisplaySize = size;
  marks_.clear();
  // Three frames let sizes measured in one frame be used in the next before the marks are read.
  for (int i = 0; i < 3; ++i) ui_->frame([this] { frame(); });
  return marks_;
}

bool WholeWindow::click(const std::string& name, ImVec2 size) {
  if (!draw(size).has(name)) return false;
  // The centre comes from the settled frames just drawn at `size`.
  ui_->click(marks_.centre(name), [this] { frame(); });
  return true;
}

}  // namespace kerno::testing
