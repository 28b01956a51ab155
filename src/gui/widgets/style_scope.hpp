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

// Counts the pushes onto one of the toolkit's style stacks and pops them all
// when it ends (or at pop()).
template <void (*PopMany)(int)>
class StylePushes {
 public:
  StylePushes() = default;
  StylePushes(const StylePushes&) = delete;
  StylePushes& operator=(const StylePushes&) = delete;
  ~StylePushes() { pop(); }

  // Pops early, before the scope ends (say, right after the window that used them began).
  void pop() {
    if (count_ > 0) PopMany(count_);
    count_ = 0;
  }

 protected:
  void pushed() { ++count_; }

 private:
  int count_ = 0;
};

class StyleVars : public StylePushes<&ImGui::PopStyleVar> {
 public:
  StyleVars& set(ImGuiStyleVar var, float value) {
    ImGui::PushStyleVar(var, value);
    pushed();
    return *this;
  }
  StyleVars& set(ImGuiStyleVar var, ImVec2 value) {
    ImGui::PushStyleVar(var, value);
    pushed();
    return *this;
  }
};

class StyleColors : public StylePushes<&ImGui::PopStyleColor> {
 public:
  StyleColors& set(ImGuiCol colour, ImU32 value) {
    ImGui::PushStyleColor(colour, value);
    pushed();
    return *this;
  }
};

}  // namespace kerno
