#pragma once
// The pieces of the browse page that live in files of their own.

#include "pages/pages.hpp"

namespace kerno {

// The right panel of the Live TV page: the selected channel with its actions
// and short TV guide, or a hint when none is selected.
void channel_panel(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents);

}  // namespace kerno
