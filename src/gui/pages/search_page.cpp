// The search results on Home: the matches of the top bar's text among the
// channels, movies and series of the active catalogue, one section per kind.

#include <optional>
#include <string>

#include <imgui.h>

#include "app/library_views.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "theme/icons.hpp"
#include "widgets/cards.hpp"
#include "widgets/items.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// Collects what was pressed while the results are drawn, so the intents are pushed after the child
// closes; each field keeps the last press of its kind in the frame.
struct SearchClicks {
  std::optional<std::pair<Item, ItemAction>> channel;  // the last row that reported wins
  std::optional<Item> opened;
  std::optional<ItemKind> see_all;
};

// Draws the first section.shown matches as rows. Each match is an index into the catalogue
// section's items, and the row index keeps the widget IDs apart.
void channel_rows(const SearchSection& section, const Section& items, ImageLoader& images,
                  const std::set<std::string, std::less<>>& favourites, SearchClicks& clicks) {
  for (size_t row = 0; row < section.shown; ++row) {
    const Item& item = items.items[(*section.matches)[row]];
    ImGui::PushID(static_cast<int>(row));
    const ItemAction action =
        item_row(images, item, {.favorite = favourites.contains(item.key()), .lines = RowLines::NameAndGroup});
    // Two marks per row: one by its position in the section, one by the item's name.
    mark_item("search-channel-" + std::to_string(row));
    mark_item("search-result-" + std::string(item.name()));
    ImGui::PopID();
    if (action != ItemAction::None) clicks.channel = std::make_pair(item, action);
  }
}

// A horizontally scrolling strip of cards. Having the kind on the ID stack gives each section's
// strip its own child window.
void search_card_row(const SearchSection& section, const Section& items, ImageLoader& images,
                     const std::set<std::string, std::less<>>& favourites, SearchClicks& clicks) {
  ImGui::PushID("search");
  ImGui::PushID(static_cast<int>(section.kind));
  // Works out as 130 × 1.5 + 46 + scrollbar + 4: with a 14-px scrollbar the strip is 259 px tall,
  // keeping room for the horizontal scrollbar.
  const float height = 130.0f * 1.5f + 46.0f + ImGui::GetStyle().ScrollbarSize + 4.0f;
  if (ImGui::BeginChild("cards", ImVec2(0.0f, height), ImGuiChildFlags_None,
                        ImGuiWindowFlags_HorizontalScrollbar)) {
    for (size_t card = 0; card < section.shown; ++card) {
      const Item& item = items.items[(*section.matches)[card]];
      if (card > 0) ImGui::SameLine(0.0f, 16.0f);
      ImGui::PushID(static_cast<int>(card));
      const Interaction response = item_card(images, item, 130.0f, favourites.contains(item.key()));
      mark_item(std::string(section.kind == ItemKind::Movie ? "search-movie-" : "search-series-") +
                std::to_string(card));
      mark_item("search-result-" + std::string(item.name()));
      ImGui::PopID();
      if (response.clicked) clicks.opened = item;
    }
  }
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace

void search_page(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents) {
  const std::string query(search_query(app));
  const std::vector<SearchSection> sections = search_sections(app, catalog);
  // With no section at all, the empty state naming the query is shown instead of the results
  // child.
  if (sections.empty()) {
    empty_state("🔍"_ui, search_nothing_title(query), "Check the spelling, or try a shorter word.");
    return;
  }
  const FavoriteKeys& favourites = app.favorite_keys();
  SearchClicks clicks;
  if (ImGui::BeginChild("search-results", ImVec2(0.0f, 0.0f))) {
    for (const SearchSection& section : sections) {
      ImGui::PushID(static_cast<int>(section.kind));
      if (section_header_row(section.title, "See all")) clicks.see_all = section.kind;
      const Section& items = catalog.section(section.kind);
      // Live channels show as rows; every other kind shows as a strip of cards.
      if (section.kind == ItemKind::Live) {
        channel_rows(section, items, images, favourites, clicks);
      } else {
        search_card_row(section, items, images, favourites, clicks);
      }
      ImGui::Dummy(ImVec2(0.0f, 18.0f));
      ImGui::PopID();
    }
    room_under_page_cover();
  }
  ImGui::EndChild();

  // A single click on a channel shows it in Live TV.
  if (clicks.channel)
    intents.push(ask::OnItem{std::move(clicks.channel->first), clicks.channel->second, SelectShows::InLiveTv});
  // Several presses in one frame each push their ask, in this order: channel, details, then See
  // all.
  if (clicks.opened) intents.push(ask::ShowDetails{std::move(*clicks.opened)});
  if (clicks.see_all) intents.push(ask::SeeAll{*clicks.see_all});
}

}  // namespace kerno
