#pragma once
// What the window's panels share: the loader, the brand textures, the
// vendor's site and the names of pages and players (app/screen_texts.hpp).

#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/screen_texts.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {

// Held beside the App for the whole run (interface thread).
struct ShellResources {
  ImageLoader& images;
  const BrandTextures& brand;
};

// The vendor's web site, opened from the sidebar's brand mark.
std::string vendor_site_url();

}  // namespace kerno
