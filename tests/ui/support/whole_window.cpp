#include "support/whole_window.hpp"

#include "support/ui_checks.hpp"
#include "theme/theme.hpp"
#include "ui/panels.hpp"
#include "widgets/test_marks.hpp"

namespace kerno::testing {

WholeWindow::WholeWindow(App& app) : app_(app) {
  use_font_library(&fonts_);
  ui_ = std::make_unique<HeadlessUi>(&fonts_);
  apply_dark_scheme(ImGui::GetStyle());
  apply_text_styles(ImGui::GetStyle());
  images_ = offline_loader();
  set_mark_observer(
      [this](std::string_view name, ImVec2 min, ImVec2 max) { marks_[std::string(name)] = ImRect(min, max); });
}

WholeWindow::~WholeWindow() {
  set_mark_observer({});
  images_.reset();
  ui_.reset();
  use_font_library(nullptr);
}

void WholeWindow::frame() {
  PanelResources resources{*images_, brand_};
  Intents intents;
  draw_panels(app_, resources, intents);
  intents.apply_to(app_);
}

const std::map<std::string, ImRect>& WholeWindow::draw(ImVec2 size) {
  ImGui::GetIO().DisplaySize = size;
  marks_.clear();
  for (int i = 0; i < 3; ++i) ui_->frame([this] { frame(); });
  return marks_;
}

bool WholeWindow::click(const std::string& name, ImVec2 size) {
  const auto mark = draw(size).find(name);
  if (mark == marks_.end()) return false;
  ui_->click(mark->second.GetCenter(), [this] { frame(); });
  return true;
}

}  // namespace kerno::testing
