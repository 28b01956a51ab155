// The Home page. Every block is bounded, whatever the size of the catalogue.

#include <ctime>
#include <optional>
#include <string>

#include <imgui.h>

#include "app/library_views.hpp"
#include "app/screen_texts.hpp"
#include "display/display.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "pages/player_status_card.hpp"
#include "store/bookkeeping.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

using namespace palette;

// Each saved row shows at most this many cards, however long the history or favourites list is.
constexpr size_t kSavedCards = 14;

// Splits Unix seconds into local calendar fields. It uses the platform's reentrant call, whose
// argument order differs between Windows and other systems.
std::tm local_time(int64_t moment) {
  const auto now = static_cast<std::time_t>(moment);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &now);
#else
  localtime_r(&now, &parts);
#endif
  return parts;
}

// Shows a greeting chosen by the local hour in bold. Under it are the weekday, day and month, then
// the active playlist's name; with no active playlist the name is left empty.
void greeting_block(const App& app) {
  const std::tm now = local_time(app.env().clock->unix_seconds());
  label(greeting(now.tm_hour), 28.0f, TEXT, bold_family());
  char date[96] = {};
  std::strftime(date, sizeof date, "%A %e %B", &now);
  const Playlist* playlist = app.store.active_playlist();
  line_label(std::string(date) + "  \xC2\xB7  " + (playlist ? playlist->name : std::string()), ImGui::GetFontSize(),
             TEXT_MUTED);
}

// Draws three equal cards with two 16-pixel gaps: (available − 32) / 3, but at least 150. A
// 932-pixel region gives 300 each; below 482 pixels the floor applies and the row runs past the
// edge.
void content_stat_cards(const Catalog& catalog, Intents& intents) {
  const float width = std::max((ImGui::GetContentRegionAvail().x - 32.0f) / 3.0f, 150.0f);
  struct Card {
    ItemKind kind;
    const char* mark;
  };
  constexpr Card kCards[] = {{ItemKind::Live, "home-live"}, {ItemKind::Movie, "home-movies"},
                             {ItemKind::Series, "home-series"}};
  std::optional<ItemKind> opened;
  for (const Card& card : kCards) {
    if (card.kind != ItemKind::Live) ImGui::SameLine(0.0f, 16.0f);
    const Section& section = catalog.section(card.kind);
    ImGui::PushID(card.mark);
    if (stat_card(width, kind_icon(card.kind), format_count(section.items.size()), stat_card_label(card.kind, section)))
      opened = card.kind;
    mark_item(card.mark);
    // End-to-end tests read the count drawn through a second mark.
    mark_item(std::string(card.mark) + "-count-" + format_count(section.items.size()));
    ImGui::PopID();
  }
  // Goes to the browse screen of the clicked kind once all three cards are drawn.
  if (opened) intents.push(ask::GoTo{Screen::browse_of(*opened)});
}

void account_notice(const App& app) {
  const Playlist* playlist = app.store.active_playlist();
  // Shown only when the active playlist has an account with an expiry, and only if
  // account_notice_text returns a text for it.
  if (!playlist || !playlist->account || !playlist->account->expires) return;
  const std::optional<std::string> text =
      account_notice_text(*playlist->account->expires, app.env().clock->unix_seconds());
  if (!text) return;
  {
    StyleColors colours;
    colours.set(ImGuiCol_ChildBg, ACCENT_TINT).set(ImGuiCol_Border, ACCENT);
    StyleVars vars;
    vars.set(ImGuiStyleVar_ChildRounding, 12.0f)
        .set(ImGuiStyleVar_ChildBorderSize, 1.0f)
        .set(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    // AutoResizeY makes the bordered box as tall as the wrapped text, and a zero width fills the
    // row.
    if (ImGui::BeginChild("account-notice", ImVec2(0.0f, 0.0f), ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_Borders))
      label(*text, ImGui::GetFontSize(), TEXT, bold_family(), TextWrap::AtWidth);
    ImGui::EndChild();
  }
  gap(12.0f);
}

// The click is carried out after the row.
void card_row(ImageLoader& images, const char* id, const std::vector<Saved>& entries, Intents& intents) {
  std::optional<Saved> clicked;
  // Card space of 158 pixels, plus the scrollbar height plus 4, so the horizontal scrollbar never
  // covers the cards.
  const float height = 158.0f + ImGui::GetStyle().ScrollbarSize + 4.0f;
  if (ImGui::BeginChild(id, ImVec2(0.0f, height), ImGuiChildFlags_None, ImGuiWindowFlags_HorizontalScrollbar)) {
    for (size_t index = 0; index < entries.size(); ++index) {
      if (index > 0) ImGui::SameLine(0.0f, 14.0f);
      ImGui::PushID(static_cast<int>(index));
      const Saved& entry = entries[index];
      if (continue_card(images, entry.item, saved_card_subtitle(entry)).clicked) clicked = entry;
      mark_item(std::string(id) + "-" + std::to_string(index));
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  if (!clicked) return;
  // saved_card_effect decides from the item alone whether a click plays it or opens its details.
  if (saved_card_effect(clicked->item) == SavedCardEffect::Play) {
    intents.push(ask::PlayItem{std::move(clicked->item), std::move(clicked->subtitle)});
  } else {
    intents.push(ask::ShowDetails{std::move(clicked->item)});
  }
}

// Draws "Continue watching" and then "Your favorites", each limited to kSavedCards entries of the
// active playlist. A section is left out when its list is empty.
void saved_rows(const App& app, ImageLoader& images, Intents& intents) {
  const std::vector<Saved> recent = saved_for_playlist_take(app.store.recent, app.store.active, kSavedCards);
  if (!recent.empty()) {
    gap(10.0f);
    if (section_header_row("Continue watching", "History"))
      intents.push(ask::GoTo{Screen{Screen::Kind::Recent, app.screen.browse}});
    card_row(images, "recent-row", recent, intents);
  }
  const std::vector<Saved> favourites = saved_for_playlist_take(app.store.favorites, app.store.active, kSavedCards);
  if (!favourites.empty()) {
    gap(14.0f);
    if (section_header_row("Your favorites", "All favorites"))
      intents.push(ask::GoTo{Screen{Screen::Kind::Favorites, app.screen.browse}});
    card_row(images, "fav-row", favourites, intents);
  }
}

// Draws a row for Movie and then for Series from the stored top-rated index lists. A kind is
// skipped when its list is missing or empty, or when its first index is out of range, because the
// title is taken from that item. The stars on the cards come from the favourite keys.
void top_rated_rows(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents) {
  const FavoriteKeys& favourites = app.favorite_keys();
  std::optional<Item> opened;
  for (ItemKind kind : {ItemKind::Movie, ItemKind::Series}) {
    const auto found = app.top_rated.find(kind);
    if (found == app.top_rated.end() || found->second.empty()) continue;
    const Section& section = catalog.section(kind);
    const std::vector<ItemIndex>& indices = found->second;
    if (indices.front() >= section.items.size()) continue;
    gap(14.0f);
    const std::string title = top_rated_title(kind, section.items[indices.front()]);
    const std::string link = "All " + std::string(kind_display_name_lower(kind));
    if (section_header_row(title, link)) intents.push(ask::GoTo{Screen::browse_of(kind)});
    // Both rows name their child "top-rated"; scoping by the title keeps the two windows apart.
    ImGui::PushID(title.c_str());
    // 140-pixel cards with a 1.5 image ratio give 210, plus 46 for the text lines, plus the
    // scrollbar and 4 pixels.
    const float height = 140.0f * 1.5f + 46.0f + ImGui::GetStyle().ScrollbarSize + 4.0f;
    if (ImGui::BeginChild("top-rated", ImVec2(0.0f, height), ImGuiChildFlags_None,
                          ImGuiWindowFlags_HorizontalScrollbar)) {
      // Tracked apart from the index, because indices that are out of range are skipped and so may
      // not be drawn.
      bool first = true;
      for (const ItemIndex index : indices) {
        if (index >= section.items.size()) continue;
        if (!first) ImGui::SameLine(0.0f, 16.0f);
        first = false;
        const Item& item = section.items[index];
        // Scoped by the catalogue index rather than by position in the row.
        ImGui::PushID(static_cast<int>(index));
        if (item_card(images, item, 140.0f, favourites.contains(item.key())).clicked) opened = item;
        mark_item(std::string(kind == ItemKind::Movie ? "home-top-movie-" : "home-top-series-") +
                  std::string(item.name()));
        ImGui::PopID();
      }
    }
    ImGui::EndChild();
    ImGui::PopID();
  }
  // Only the last card clicked in either row opens details, after both rows are drawn.
  if (opened) intents.push(ask::ShowDetails{std::move(*opened)});
}

// Draws pill buttons for the top live categories, wrapping them to fit the width. Each button is
// blank, and the name, cut to fit, and the count are painted over it. Style and font are undone in
// reverse order before the chosen category is opened.
void live_category_buttons(const App& app, const Catalog& catalog, Intents& intents) {
  const CategoryCounts& categories = app.top_live_categories(catalog.live);
  std::optional<std::string> chosen;
  StyleColors colours;
  colours.set(ImGuiCol_Button, SURFACE)
      .set(ImGuiCol_ButtonHovered, SURFACE_RAISED)
      .set(ImGuiCol_Border, BORDER)
      .set(ImGuiCol_Text, TEXT_SOFT);
  StyleVars vars;
  vars.set(ImGuiStyleVar_FrameRounding, 16.0f)
      .set(ImGuiStyleVar_FrameBorderSize, 1.0f)
      .set(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 8.0f));
  push_font(FontFace::Regular, 13.0f);
  const float width = ImGui::GetContentRegionAvail().x;
  const float right = ImGui::GetCursorScreenPos().x + width;
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  for (size_t index = 0; index < categories.size(); ++index) {
    const std::string& name = categories[index].first;
    // Three leading spaces set the count apart from the name.
    const std::string count = "   " + std::to_string(categories[index].second);
    // A name too long for the row is cut with "…"; the count always shows.
    const float count_width = text_size(count, 13.0f).x;
    const TextBlock shown =
        text_label(name, 13.0f, TEXT_SOFT, std::max(width - 2.0f * padding.x - count_width, 1.0f), row_limit::kLine);
    const ImVec2 button(shown.extent.x + count_width + 2.0f * padding.x, ImGui::GetFontSize() + 2.0f * padding.y);
    if (index > 0) {
      const float last = ImGui::GetItemRectMax().x;
      // The pill stays on the line if it fits 8 pixels after the last item's right edge; otherwise
      // ImGui starts a new line, as it does by default.
      if (last + 8.0f + button.x <= right) ImGui::SameLine(0.0f, 8.0f);
    }
    ImGui::PushID(static_cast<int>(index));
    // The name is the provider's: drawn as text, never read as an ID.
    const bool clicked = ImGui::Button("##category", button);
    const ImVec2 text_at(ImGui::GetItemRectMin().x + padding.x, ImGui::GetItemRectMin().y + padding.y);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    paint_text_block(painter, shown, text_at);
    const ImVec2 count_at(text_at.x + shown.extent.x, text_at.y);
    paint_text(painter, count_at, Anchor::LeftTop, count, 13.0f, TEXT_SOFT);
    const bool cut = shown.cut;
    // The full name is shown as a tooltip only when it was cut.
    if (cut && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) tooltip(name);
    mark_item("home-category-" + std::to_string(index));
    // Marks the painted count area for tests, with the number in the mark's name.
    mark_rect("home-category-count-" + std::to_string(index) + "-" + std::to_string(categories[index].second),
              count_at, ImVec2(count_at.x + count_width, count_at.y + ImGui::GetFontSize()));
    ImGui::PopID();
    if (clicked) chosen = categories[index].first;
  }
  // Undone in reverse order of setup: font, then spacing and rounding, then colours.
  pop_font();
  vars.pop();
  colours.pop();
  if (chosen) intents.push(ask::OpenLiveCategory{std::move(*chosen)});
}

// Draws the blocks in a fixed order. The live-category section appears only when the live section
// has groups.
void home_body(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents) {
  greeting_block(app);
  gap(18.0f);
  content_stat_cards(catalog, intents);
  gap(18.0f);
  account_notice(app);
  player_status_card(app, StatusCardShown::WhileNoPlayer, intents);
  saved_rows(app, images, intents);
  top_rated_rows(app, images, catalog, intents);
  if (!catalog.live.groups.empty()) {
    gap(18.0f);
    if (section_header_row("Live TV categories", "Browse live TV"))
      intents.push(ask::GoTo{Screen::browse_of(ItemKind::Live)});
    live_category_buttons(app, catalog, intents);
  }
  gap(30.0f);
}

}  // namespace

void home_page(const App& app, ImageLoader& images, const Catalog& catalog, Intents& intents) {
  // The whole body scrolls as one child window.
  if (ImGui::BeginChild("home", ImVec2(0.0f, 0.0f))) {
    home_body(app, images, catalog, intents);
    room_under_page_cover();
  }
  ImGui::EndChild();
}

}  // namespace kerno
