#include "widgets/text_input.hpp"

namespace kerno {
namespace {

// The toolkit writes into the string's own buffer and asks for room as the
// text grows.
int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

}  // namespace

bool text_input(const char* id, std::string& text, ImGuiInputTextFlags flags, const char* hint) {
  flags |= ImGuiInputTextFlags_CallbackResize;
  return ImGui::InputTextWithHint(id, hint != nullptr ? hint : "", text.data(), text.capacity() + 1, flags,
                                  grow_string, &text);
}

}  // namespace kerno
