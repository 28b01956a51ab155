#include "ui/shell_look.hpp"

#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {

ShellLook::ShellLook(shell::CreationContext& creation)
    : images_(make_gl_texture, [repainter = creation.repainter] { repainter->request_repaint(); }),
      brand_(load_brand_textures()) {
  setup_theme(creation.fonts);
}

void ShellLook::begin_frame(const App&) { images_.poll(); }

void ShellLook::draw_panels(App& app) {
  ShellResources resources{images_, brand_};
  draw_shell_panels(app, resources, screens_);
}

}  // namespace kerno
