#pragma once
// What headless frames marked (widgets/test_marks.hpp), by name. A recorder
// watches from its construction to its destruction, so a test that stops
// early (a failed ASSERT) leaves no observer over its dead locals behind.
// One records at a time: the marks have a single observer.

#include <map>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

namespace kerno::testing {

class MarkRecorder {
 public:
  MarkRecorder();
  ~MarkRecorder();
  MarkRecorder(const MarkRecorder&) = delete;
  MarkRecorder& operator=(const MarkRecorder&) = delete;

  // Forgets what was seen: after it, only what the next frames mark.
  void clear() { seen_.clear(); }
  bool has(const std::string& name) const { return seen_.contains(name); }
  // Where `name` was last drawn (window pixels); a failure and (-1, -1, -1, -1) when it never was.
  ImRect rect(const std::string& name) const;
  ImVec2 centre(const std::string& name) const { return rect(name).GetCenter(); }
  const std::map<std::string, ImRect>& all() const { return seen_; }

 private:
  std::map<std::string, ImRect> seen_;
};

}  // namespace kerno::testing
