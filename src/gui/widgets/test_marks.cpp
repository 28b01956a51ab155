/*
 * Sends named screen rectangles to the test report, to an in-process observer, or to both, with
 * coordinates made relative to the main viewport's origin. The observer lives in a function-local
 * static that set_mark_observer replaces. Each entry point first asks marks_wanted, so nothing is
 * measured when neither is listening.
 */
#include "widgets/test_marks.hpp"

#include <utility>

#include "util/test_report.hpp"

namespace kerno {
namespace {

MarkObserver& observer() {
  static MarkObserver instance;
  return instance;
}

}  // namespace

void set_mark_observer(MarkObserver watcher) { observer() = std::move(watcher); }

bool marks_wanted() { return test_report::active() || observer(); }

void mark_item(std::string_view name) {
  if (!marks_wanted()) return;
  mark_rect(name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void mark_window_rect(std::string_view name) {
  if (!marks_wanted()) return;
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  mark_rect(name, at, ImVec2(at.x + size.x, at.y + size.y));
}

void mark_rect(std::string_view name, ImVec2 min, ImVec2 max) {
  if (!marks_wanted()) return;
  const bool reporting = test_report::active();
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  if (observer()) observer()(name, ImVec2(min.x - origin.x, min.y - origin.y), ImVec2(max.x - origin.x, max.y - origin.y));
  if (reporting) test_report::rect(name, min.x - origin.x, min.y - origin.y, max.x - origin.x, max.y - origin.y);
}

}  // namespace kerno
