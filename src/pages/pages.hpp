#pragma once
// The library screens: the pages the central panel shows, the playlist menu
// of the sidebar's selector and the bodies of the dialogs the window frame
// opens. Each is drawn into the current window by a file of its own and
// records what the user asked for in `intents` (the playlist menu returns its
// pick to the sidebar); the App carries it out after the frame.

#include <cstdint>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/intents.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"

namespace kerno {

// --- pages ---------------------------------------------------------------------------

// The saved playlists with "Add playlist", or the hint when there are none.
void playlists_page(const App& app, Intents& intents);
void settings_page(const App& app, Intents& intents);
// The page of a library without playlists.
void welcome_page(const App& app, const BrandTextures& brand, Intents& intents);
// Home, Live TV, Movies and Series while no catalogue is held: the load's
// progress, the failed load, or the hint to choose a playlist.
void no_catalog_page(const App& app, const std::string& playlist_name, Intents& intents);
void home_page(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents);
// The matches of the top bar's search text on Home.
void search_page(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents);
// The Live TV, Movies and Series pages.
void browse_page(const App& app, ImageLoader& images, const Catalog& catalog, ItemKind kind, Intents& intents);
void favorites_page(const App& app, ImageLoader& images, Intents& intents);
// The Recently watched page.
void history_page(const App& app, ImageLoader& images, Intents& intents);

// --- the sidebar's playlist menu -------------------------------------------------

// What was picked in the menu under the playlist selector.
struct SwitcherChoice {
  std::optional<uint64_t> playlist;
  bool add = false;
  bool manage = false;
};
// Inside the switcher popup: `popup_width` is its content width, `selector_width` the card's,
// `bottom` the screen y its content must end above. The playlists scroll (wheel, arrow and
// page keys, Home, End) in what room is left above "Add playlist" and "Manage playlists".
SwitcherChoice playlist_switcher_menu(const App& app, float popup_width, float selector_width, float bottom);

// --- dialog bodies ------------------------------------------------------------------
// Drawn inside the modal frame the window opens while the dialog's App field
// is set; they report what the user chose and the App applies it afterwards.

// Each records the user's answer, with `close` (whether the user asked to
// close the dialog around it: Escape, or a click beside it).
void details_dialog(const App& app, ImageLoader& images, DialogClose close, Intents& intents);
// Edits the App's playlist form in place (the one part of the App a dialog
// writes: the form is the editor's own copy, checked when it is submitted).
void playlist_editor_dialog(PlaylistForm& form, DialogClose close, Intents& intents);
void delete_dialog(const App& app, DialogClose close, Intents& intents);
void update_dialog(const App& app, DialogClose close, Intents& intents);
// The question before the watch history of every playlist is cleared.
void clear_history_dialog(DialogClose close, Intents& intents);

}  // namespace kerno
