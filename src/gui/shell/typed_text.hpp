#pragma once

namespace kerno::shell {

// ImGui::NewFrame, except that when this frame moves the keyboard to another
// field (Tab, or a focus request) the queued typed text is read from the next
// frame on: the toolkit drops what it reads in the frame that activates the
// field, and a letter typed fast after a Tab arrives right there.
void new_frame_keeping_typed_text();

}  // namespace kerno::shell
