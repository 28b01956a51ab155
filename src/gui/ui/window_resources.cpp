/*
 * Holds the image loader, the brand textures and the click gesture beside the App; the constructor
 * connects the loader to OpenGL texture creation and to repaint requests, uploads the brand images
 * and sets up the theme from the regular font.
 */
#include "ui/window_resources.hpp"

#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {

WindowResources::WindowResources(shell::CreationContext& creation, const BrandImages& brand)
    : images_(make_gl_texture, [repainter = creation.repainter] { repainter->request_repaint(); }),
      brand_(upload_brand_textures(brand)) {
  setup_theme(creation.fonts.get(FontFace::Regular));
}

void WindowResources::begin_frame(const App& app, Intents& intents) {
  images_.poll();
  click_gesture_.begin_frame(app, intents);
}

void WindowResources::draw_panels(const App& app, Intents& intents) {
  PanelResources resources{images_, brand_};
  kerno::draw_panels(app, resources, intents);
}

}  // namespace kerno
