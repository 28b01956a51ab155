#pragma once
// Style pushes that pop themselves: a page pushes what it needs for a block
// and the count can never drift from the pushes.
//
//   StyleVars vars;
//   vars.set(ImGuiStyleVar_WindowPadding, ImVec2(6, 0)).set(ImGuiStyleVar_ItemSpacing, ImVec2(18, 8));
//   StyleColors colours;
//   colours.set(ImGuiCol_ChildBg, palette::SURFACE);
//   ... drawing ...                     // both pop at the end of the scope

#include <imgui.h>

namespace kerno {

class StyleVars {
 public:
  StyleVars() = default;
  StyleVars(const StyleVars&) = delete;
  StyleVars& operator=(const StyleVars&) = delete;
  ~StyleVars() { pop(); }

  StyleVars& set(ImGuiStyleVar var, float value) {
    ImGui::PushStyleVar(var, value);
    ++count_;
    return *this;
  }
  StyleVars& set(ImGuiStyleVar var, ImVec2 value) {
    ImGui::PushStyleVar(var, value);
    ++count_;
    return *this;
  }
  // Pops early, before the scope ends (say, right after the window that used them began).
  void pop() {
    if (count_ > 0) ImGui::PopStyleVar(count_);
    count_ = 0;
  }

 private:
  int count_ = 0;
};

class StyleColors {
 public:
  StyleColors() = default;
  StyleColors(const StyleColors&) = delete;
  StyleColors& operator=(const StyleColors&) = delete;
  ~StyleColors() { pop(); }

  StyleColors& set(ImGuiCol colour, ImU32 value) {
    ImGui::PushStyleColor(colour, value);
    ++count_;
    return *this;
  }
  void pop() {
    if (count_ > 0) ImGui::PopStyleColor(count_);
    count_ = 0;
  }

 private:
  int count_ = 0;
};

}  // namespace kerno
