#pragma once
// What the window's panels share: the loader, the brand textures, and the
// texts of pages and players that the sidebar and the top bar show.

#include <string>
#include <string_view>

#include "app/app.hpp"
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

// The title of the App's page.
std::string_view screen_title(const App& app);
// "Live TV", "Movies", "Series".
std::string_view kind_display_name(ItemKind kind);
// The same in lower case, for hints and empty states.
std::string_view kind_display_name_lower(ItemKind kind);

// The chosen player's display name and whether it can play now.
struct PlayerLabel {
  std::string name;
  bool available = false;
};
PlayerLabel player_label(const App& app);

// A new playlist form as the sidebar opens it: every text empty, the Link tab.
PlaylistForm new_playlist_form();

}  // namespace kerno
