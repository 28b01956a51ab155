#pragma once
// Starting a Dear ImGui frame without losing what was typed while the
// keyboard moves to another field.

namespace kerno::shell {

// ImGui::NewFrame, except that when this frame moves the keyboard to another
// field (Tab pressed in the last frame, or the program asked for the focus),
// the typed text still queued, and the input behind it, is read from the
// next frame on. The toolkit activates the field in the frame that applies
// the move and drops the text it reads in that frame; typed fast after a
// Tab, the next letter arrives right there.
void new_frame_keeping_typed_text();

}  // namespace kerno::shell
