// The Favorites page: the kind buttons, then the active playlist's starred
// channels as rows or its movies or series as posters, matching the search.

#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "app/library_views.hpp"
#include "app/screen_texts.hpp"
#include "catalog/search.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "store/bookkeeping.hpp"
#include "text/text.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

using namespace palette;

// "🎬  Movies   3": a kind button of the page.
std::string favorite_chip_text(ItemKind kind, size_t count) {
  // Joins the icon, two spaces, the display name, three spaces and the count, as in the example
  // above.
  return std::string(kind_icon(kind)) + "  " + std::string(kind_display_name(kind)) + "   " + std::to_string(count);
}

// The counts come from the playlist's whole favourites list, passed in before any filtering, so
// they ignore both the selected kind and the search. A click only pushes a FavoritesKind intent;
// app is read-only here, so the highlight moves in a later frame.
void favorite_kind_chips(const App& app, const std::vector<Saved>& saved, Intents& intents) {
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    // Live opens the row; Movie and Series follow it on the same line with an 8-pixel gap.
    if (kind != ItemKind::Live) ImGui::SameLine(0.0f, 8.0f);
    size_t count = 0;
    // Each entry counts once, for its own kind. Two channels and one movie give Live 2, Movies 1
    // and Series 0.
    for (const Saved& entry : saved) count += entry.item.kind() == kind ? 1 : 0;
    const std::string text = favorite_chip_text(kind, count);
    const bool selected = app.favorites_filter == kind;
    // All three buttons end in the same "##chip" ID part, so this kind scope is what keeps their
    // IDs apart.
    ImGui::PushID(static_cast<int>(kind));
    StyleColors colours;
    colours.set(ImGuiCol_Button, selected ? ACCENT : SURFACE)
        .set(ImGuiCol_ButtonHovered, selected ? ACCENT : SURFACE_RAISED);
    // Width is the visible text plus 28 pixels, and height is fixed at 34.
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str(), nullptr, true);
    // "##" keeps the text out of the ID, whatever it holds.
    const bool clicked = ImGui::Button((text + "##chip").c_str(), ImVec2(extent.x + 28.0f, 34.0f));
    // Popped before the test mark, so only the button itself takes the chip colours.
    colours.pop();
    mark_item(std::string("favorites-") + std::string(item_kind_name(kind)));
    ImGui::PopID();
    if (clicked) intents.push(ask::FavoritesKind{kind});
  }
}

// Row spacing drops to 2 pixels vertically. A click is only remembered during the loop and is
// pushed once after it, so each frame yields at most one intent.
void favorite_channel_rows(const std::vector<Saved>& saved, ImageLoader& images, Intents& intents) {
  StyleVars vars;
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
  std::optional<std::pair<Item, ItemAction>> chosen;
  for (size_t row = 0; row < saved.size(); ++row) {
    ImGui::PushID(static_cast<int>(row));
    // The star is drawn as set, because every row here is a favourite.
    const ItemAction action = item_row(images, saved[row].item, {.favorite = true, .lines = RowLines::NameAndGroup});
    mark_item("favorite-" + std::to_string(row));
    ImGui::PopID();
    // A later row with an action replaces an earlier one.
    if (action != ItemAction::None) chosen = std::make_pair(saved[row].item, action);
  }
  // A single click shows the channel in Live TV.
  if (chosen) intents.push(ask::OnItem{std::move(chosen->first), chosen->second, SelectShows::InLiveTv});
}

// columns = (width + gap) / (card + gap), rounded down and at least 1. For a 700-pixel region: 718
// / 178 = 4.03, so 4 columns, which take 4 × 160 + 3 × 18 = 694 pixels.
void favorite_poster_grid(const std::vector<Saved>& saved, ImageLoader& images, Intents& intents) {
  constexpr float kCard = 160.0f;
  constexpr float kGap = 18.0f;
  const float width = ImGui::GetContentRegionAvail().x;
  const int columns = std::max(1, static_cast<int>((width + kGap) / (kCard + kGap)));
  StyleVars vars;
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, kGap));
  std::optional<Item> opened;
  for (size_t index = 0; index < saved.size(); ++index) {
    // Each row starts at an index that is a multiple of columns, for example 0, 4 and 8 with 4
    // columns. Every other card sits 18 pixels to the right of the previous one.
    if (index % static_cast<size_t>(columns) != 0) ImGui::SameLine(0.0f, kGap);
    ImGui::PushID(static_cast<int>(index));
    constexpr bool kStarred = true;  // every card of the page is a favourite
    const Interaction card = item_card(images, saved[index].item, kCard, kStarred);
    mark_item("favorite-card-" + std::to_string(index));
    ImGui::PopID();
    if (card.clicked) opened = saved[index].item;
  }
  // Only the last card clicked opens details, and only after the whole grid is drawn.
  if (opened) intents.push(ask::ShowDetails{std::move(*opened)});
}

}  // namespace

// If the playlist has no favourites at all, a general empty state is shown without chips.
// Otherwise the chips are drawn from the full list, then the list is narrowed to the chosen kind
// and the query. If that leaves nothing, a per-kind empty state is shown; if not, channels are
// drawn as rows and movies or series as a poster grid.
void favorites_page(const App& app, ImageLoader& images, Intents& intents) {
  const std::string query = prepare_query(app.search);
  std::vector<Saved> saved = saved_for_playlist(app.store.favorites, app.store.active);
  if (saved.empty()) {
    empty_state("⭐"_ui, "No favorites yet",
                "Click the star next to a channel, or right-click a movie or series, to save it here.");
    return;
  }
  // Drawn before filtering, so the chips stay on screen even when the selected kind is empty.
  favorite_kind_chips(app, saved, intents);
  gap(12.0f);
  const ItemKind kind = app.favorites_filter;
  // Narrows saved in place. From here on it holds only entries of the selected kind that match the
  // query.
  filter_saved_by_kind(saved, kind, query);
  if (saved.empty()) {
    const std::string title = "No favorite " + std::string(kind_display_name_lower(kind));
    empty_state(kind_icon(kind), title,
                query.empty() ? "Items you star will show up here." : "Nothing matches your search.");
    return;
  }
  const bool channels = kind == ItemKind::Live;
  // Each layout gets its own child name, so ImGui keeps a separate window, and separate scroll
  // position, for rows and for posters.
  const char* area = channels ? "favorite-channels" : "favorite-posters";
  if (ImGui::BeginChild(area, ImVec2(0.0f, 0.0f), ImGuiChildFlags_None)) {
    if (channels) {
      favorite_channel_rows(saved, images, intents);
    } else {
      favorite_poster_grid(saved, images, intents);
    }
    room_under_page_cover();
  }
  // ImGui requires EndChild whether or not BeginChild returned true.
  ImGui::EndChild();
}

}  // namespace kerno
