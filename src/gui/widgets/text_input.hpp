#pragma once
// A one-line text field over a std::string that grows as the user types.

#include <string>

#include <imgui.h>

namespace kerno {

// The field `id` (a program text, with "##" for no label) editing `text`,
// with the grey `hint` while it is empty. True in the frame the text changed.
bool text_input(const char* id, std::string& text, ImGuiInputTextFlags flags = 0, const char* hint = nullptr);

}  // namespace kerno
