#pragma once
// The library screens. Each draws into the current window and records what
// the user asked for in `intents` (the playlist menu returns its pick to the
// sidebar); the App carries it out after the frame.

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {


void playlists_page(const App& app, Intents& intents);
void settings_page(const App& app, Intents& intents);
void welcome_page(const App& app, const BrandTextures& brand, Intents& intents);
// While no catalogue is held: the load's progress, the failed load, or the hint.
void no_catalog_page(const App& app, const std::string& playlist_name, Intents& intents);
void home_page(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents);
// On Home.
void search_page(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents);
void browse_page(const App& app, ImageLoader& images, const Catalog& catalog, ItemKind kind, Intents& intents);
void favorites_page(const App& app, ImageLoader& images, Intents& intents);
void history_page(const App& app, ImageLoader& images, Intents& intents);


struct SwitcherChoice {
  std::optional<uint64_t> playlist;
  bool add = false;
  bool manage = false;
};
// `popup_width` is the popup's content width, `selector_width` the card's,
// `bottom` the screen y its content must end above.
SwitcherChoice playlist_switcher_menu(const App& app, float popup_width, float selector_width, float bottom);

// Dialog bodies, drawn inside the modal frame the window opens while the
// dialog's App field is set.

// `close`: the user asked to close the dialog around it (Escape, or a click beside it).
void details_dialog(const App& app, ImageLoader& images, DialogClose close, Intents& intents);
// The one part of the App a dialog writes: the form is the editor's own copy,
// checked when it is submitted.
void playlist_editor_dialog(PlaylistForm& form, DialogClose close, Intents& intents);
void delete_dialog(const App& app, DialogClose close, Intents& intents);
void update_dialog(const App& app, DialogClose close, Intents& intents);
void clear_history_dialog(DialogClose close, Intents& intents);

}  // namespace kerno
