#include "ui/shell_look.hpp"

#include "text/text.hpp"
#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {

ShellLook::ShellLook(shell::CreationContext& creation)
    : fonts_(creation.fonts),
      images_(make_gl_texture, [repainter = creation.repainter] { repainter->request_repaint(); }),
      brand_(load_brand_textures()) {
  setup_theme(fonts_);
}

void ShellLook::begin_frame(const App& app) {
  images_.poll();
  // Names of a new catalogue may use scripts the fonts were not baked with;
  // the shell bakes them on its worker and switches fonts between frames.
  if (!app.catalog || known_generation_ == app.catalog_generation) return;
  known_generation_ = app.catalog_generation;
  const Catalog& catalog = *app.catalog;
  // Plain ASCII, most names, is always baked: only the rest is looked at.
  const auto learn = [this](const std::string& text) {
    if (!is_ascii(text)) fonts_.add_catalog_text(text);
  };
  for (const Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
    for (const Item& item : section->items) learn(item.name);
    for (const std::string& group : section->groups) learn(group);
  }
}

void ShellLook::draw_panels(App& app) {
  ShellResources resources{images_, brand_};
  draw_shell_panels(app, resources, screens_);
}

}  // namespace kerno
