/*
 * Builds the image loader, brand textures and theme once. Each frame it then turns finished images
 * into textures, runs the click gesture and draws the panels.
 */
#include "ui/shell_look.hpp"

#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {

ShellLook::ShellLook(shell::CreationContext& creation)
    : images_(make_gl_texture, [repainter = creation.repainter] { repainter->request_repaint(); }),
      brand_(load_brand_textures()) {
  setup_theme(creation.fonts);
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
