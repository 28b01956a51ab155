#include "ui/shell_look.hpp"

#include <cstdlib>

#include "theme/textures.hpp"
#include "theme/theme.hpp"
#include "util/test_report.hpp"

namespace kerno {

ShellLook::ShellLook(shell::CreationContext& creation)
    : images_(make_gl_texture, [repainter = creation.repainter] { repainter->request_repaint(); }),
      brand_(load_brand_textures()) {
  setup_theme(creation.fonts);
  // End-to-end tests on a busy machine: a sanitizer build may draw the frames
  // of a double click's four mouse events slower than the double-click time.
  if (const char* seconds = std::getenv("KERNO_TEST_DOUBLE_CLICK_SECONDS"); seconds && test_report::active())
    ImGui::GetIO().MouseDoubleClickTime = std::strtof(seconds, nullptr);
}

void ShellLook::begin_frame(const App& app, Intents& intents) {
  images_.poll();
  click_gesture_.begin_frame(app, intents);
}

void ShellLook::draw_panels(const App& app, Intents& intents) {
  ShellResources resources{images_, brand_};
  draw_shell_panels(app, resources, intents);
}

}  // namespace kerno
