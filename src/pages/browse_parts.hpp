#pragma once
// The pieces of the browse page that live in files of their own.

#include "app/app.hpp"
#include "images/image_loader.hpp"

namespace kerno {

// The whole browse page of `kind`.
void browse_screen(App& app, ImageLoader& images, const Catalog& catalog, ItemKind kind);

// The right panel of the Live TV page: the selected channel with its actions
// and short TV guide, or a hint when none is selected.
void channel_panel(App& app, ImageLoader& images, const Catalog& catalog);

}  // namespace kerno
