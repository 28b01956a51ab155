#include "ui/shell_look.hpp"

#include "text/text.hpp"
#include "theme/textures.hpp"
#include "theme/theme.hpp"

namespace kerno {

ShellLook::ShellLook(shell::CreationContext& creation)
    : fonts_(creation.fonts),
      repainter_(creation.repainter),
      images_(make_gl_texture, [repainter = creation.repainter] { repainter->request_repaint(); }),
      brand_(load_brand_textures()) {
  setup_theme(fonts_);
}

namespace {

std::string catalog_characters(const Catalog& catalog) {
  std::vector<std::string_view> texts;
  texts.reserve(catalog.item_count());
  for (const Section* section : {&catalog.live, &catalog.movies, &catalog.series}) {
    for (const Item& item : section->items) texts.push_back(item.name());
    for (const std::string& group : section->groups) texts.push_back(group);
  }
  return distinct_non_ascii(texts);
}

}  // namespace

void ShellLook::begin_frame(const App& app) {
  images_.poll();
  // Names of a new catalogue may use scripts the fonts were not baked with.
  // Their characters are gathered on a worker (a large catalogue takes a
  // while); the shell then bakes them on its own worker and switches fonts
  // between frames.
  if (catalog_characters_.valid() &&
      catalog_characters_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    fonts_.add_catalog_text(catalog_characters_.get());
  }
  if (!app.catalog || known_generation_ == app.catalog_generation) return;
  known_generation_ = app.catalog_generation;
  std::shared_ptr<const Catalog> catalog = app.catalog;
  try {
    catalog_characters_ = std::async(std::launch::async, [catalog, repainter = repainter_] {
      std::string characters = catalog_characters(*catalog);
      repainter->request_repaint();
      return characters;
    });
  } catch (const std::system_error&) {
    fonts_.add_catalog_text(catalog_characters(*catalog));  // no thread to be had
  }
}

void ShellLook::draw_panels(App& app) {
  ShellResources resources{images_, brand_};
  draw_shell_panels(app, resources, screens_);
}

}  // namespace kerno
