/*
 * Records the last drawn ImGui item's rectangle under a name in the test report, but only while a
 * report is active.
 */
#include "widgets/test_marks.hpp"

#include <imgui.h>

#include "util/test_report.hpp"

namespace kerno {

void mark_item(std::string_view name) {
  if (!test_report::active()) return;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Subtracting this origin makes the rectangle relative to the main viewport's top-left corner
  // instead of absolute screen coordinates.
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  test_report::rect(name, min.x - origin.x, min.y - origin.y, max.x - origin.x, max.y - origin.y);
}

}  // namespace kerno
