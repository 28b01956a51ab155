/*
 * Chooses and draws the page in the central panel. central_content maps the screen kind and app
 * state to one CentralContent. Playlists and Settings come first, so they show even with no
 * playlists; Welcome shows when there are none; the pages that read the catalog come last.
 * central_panel first sends scroll areas back to their top when the playlist selection count has
 * changed, then draws the chosen page. Settings and Welcome get their scroll area here, under the
 * ids that the reset leaves alone.
 */
#include "ui/central_panel.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include <imgui_internal.h>

#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "text/text.hpp"
#include "widgets/basics.hpp"

namespace kerno {
namespace {

// The search counts as blank when trim_unicode leaves nothing, so whitespace alone shows Home, not
// Search.
bool search_is_blank(const App& app) { return trim_unicode(app.search).empty(); }

template <class Draw>
void scroll_area(const char* id, Draw&& draw) {
  // A zero size fills the space left in the panel. EndChild follows whether or not BeginChild
  // returned true, as the toolkit requires.
  if (ImGui::BeginChild(id, ImVec2(0.0f, 0.0f), ImGuiChildFlags_None)) {
    draw();
    room_under_page_cover();
  }
  ImGui::EndChild();
}

// Scroll areas keep their ids, and so their offsets, from one playlist to the
// next: after a selection every area of the playlist's pages (those not drawn
// now too) starts at its top. Playlists, Settings and welcome keep their places.
void scroll_pages_to_top_after_selection(const App& app) {
  ImGuiWindow* panel = ImGui::GetCurrentWindow();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("playlist-selections");
  // The modulo keeps the count inside int range for the state storage. The stored default of -1
  // differs from every result, so the first frame always runs the reset.
  const int selections = static_cast<int>(app.playlist_selections % 0x7fffffff);
  if (storage->GetInt(key, -1) == selections) return;
  storage->SetInt(key, selections);
  const ImGuiID kept[] = {ImGui::GetID("playlists"), ImGui::GetID("settings"), ImGui::GetID("welcome")};
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    // Only windows nested inside this panel are reset, not the panel itself.
    if (window == panel || window->RootWindow != panel) continue;
    const ImGuiWindow* page = window;
    while (page->ParentWindow && page->ParentWindow != panel) page = page->ParentWindow;
    // The ids are computed in the panel window, as BeginChild computes its child's id, so they
    // match the areas scroll_area opens under these names.
    if (std::find(std::begin(kept), std::end(kept), page->ChildId) != std::end(kept)) continue;
    ImGui::SetScrollX(window, 0.0f);
    ImGui::SetScrollY(window, 0.0f);
  }
}

std::string active_playlist_name(const App& app) {
  const Playlist* active = app.store.active_playlist();
  return active ? active->name : std::string();
}

}  // namespace

CentralContent central_content(const App& app) {
  switch (app.screen.kind) {
    case Screen::Kind::Playlists: return CentralContent::Playlists;
    case Screen::Kind::Settings: return CentralContent::Settings;
    default: break;
  }
  if (app.store.playlists.empty()) return CentralContent::Welcome;
  if (app.screen.kind == Screen::Kind::Favorites) return CentralContent::Favorites;
  if (app.screen.kind == Screen::Kind::Recent) return CentralContent::Recent;
  // Checked before Browse, Search and Home, which dereference app.catalog.
  if (!app.catalog) return CentralContent::NoCatalog;
  if (app.screen.kind == Screen::Kind::Browse) return CentralContent::Browse;
  return search_is_blank(app) ? CentralContent::Home : CentralContent::Search;
}

void central_panel(const App& app, ImageLoader& images, const BrandTextures& brand, Intents& intents) {
  scroll_pages_to_top_after_selection(app);
  gap(12.0f);
  switch (central_content(app)) {
    case CentralContent::Playlists: playlists_page(app, intents); break;
    case CentralContent::Settings: scroll_area("settings", [&] { settings_page(app, intents); }); break;
    case CentralContent::Welcome: scroll_area("welcome", [&] { welcome_page(app, brand, intents); }); break;
    case CentralContent::Favorites: favorites_page(app, images, intents); break;
    case CentralContent::Recent: history_page(app, images, intents); break;
    case CentralContent::NoCatalog: no_catalog_page(app, active_playlist_name(app), intents); break;
    case CentralContent::Search: search_page(app, images, *app.catalog, intents); break;
    case CentralContent::Home: home_page(app, images, *app.catalog, intents); break;
    case CentralContent::Browse: browse_page(app, images, *app.catalog, app.screen.browse, intents); break;
  }
}

}  // namespace kerno
