/*
 * Draws the left column: a brand mark that opens the vendor's site, a card for the active playlist
 * that toggles a switcher menu, navigation entries under BROWSE and LIBRARY, and a footer held at
 * the panel's bottom with Playlists, Settings and a player status line. Nothing here changes the
 * App; every click becomes an intent. sidebar_panel measures the room left below the card and
 * shrinks gaps and item spacing together so the footer fits. The switcher menu is drawn only once
 * the footer's top is known, so it can end above the footer. playlist_status, the badge functions
 * and sidebar_player_line derive their texts from App state alone.
 */
#include "ui/sidebar.hpp"

#include <algorithm>
#include <cstdio>

#include <imgui_internal.h>

#include "app/playlist_texts.hpp"
#include "app/screen_texts.hpp"
#include "cloud/vendor.hpp"
#include "display/display.hpp"
#include "pages/pages.hpp"
#include "players/external_players.hpp"
#include "store/bookkeeping.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/cards.hpp"
#include "widgets/items.hpp"
#include "widgets/painting.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

// One popup id, opened and closed by selector_card and drawn by switcher_menu.
constexpr const char* kSwitcherPopup = "playlist-switcher";

// Spacing is zero inside the group so the spaced-out subtitle sits directly under the word.
void brand_title() {
  ImGui::BeginGroup();
  StyleVars vars;
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImFont* font = theme_font(FontFace::SemiBold, 18.0f);
  float x = at.x;
  // Each letter advances by its own width plus 0.5 px, so the word is drawn wider than the font
  // would set it.
  for (const char* letter = "Kerno"; *letter; ++letter) {
    ImGui::GetWindowDrawList()->AddText(font, 18.0f, ImVec2(x, at.y), palette::TEXT, letter, letter + 1);
    x += font->CalcTextSizeA(18.0f, FLT_MAX, 0.0f, letter, letter + 1).x + 0.5f;
  }
  // AddText does not move the cursor: this reserves the letters' summed width, 18 tall, so the
  // group and the subtitle below it are laid out around them.
  ImGui::Dummy(ImVec2(x - at.x, 18.0f));
  label("P L A Y E R", 10.5f, palette::ACCENT_SOFT, FontFace::SemiBold);
  // The zero spacing ends before EndGroup, so the item after the group keeps the panel's normal
  // spacing.
  vars.pop();
  ImGui::EndGroup();
}

void brand_header(const BrandTextures& brand, Intents& intents) {
  // A 38 px square showing the uploaded brand icon, or a gradient square when there is none.
  Interaction mark = clickable_area("brand-mark", ImVec2(38.0f, 38.0f));
  mark_item("brand-mark");
  if (mark.visible) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (brand.icon)
      painter->AddImage(texture_id(*brand.icon), mark.min, mark.max);
    else
      paint_gradient_bar(painter, mark.min, mark.max, 9.0f, palette::ACCENT, palette::ACCENT_BLUE);
  }
  if (mark.hovered) {
    tooltip(vendor_base_url());
  }
  // The URL is copied into the intent's own string.
  if (mark.clicked) intents.push(ask::OpenWebPage{std::string(vendor_base_url())});
  ImGui::SameLine(0.0f, 4.0f);
  brand_title();
}

// Works on a copy of the active playlist, if any, and returns the card's rectangle so
// switcher_menu can hang its popup directly below it.
ImRect selector_card(const App& app) {
  std::optional<Playlist> active;
  if (const Playlist* found = app.store.active_playlist()) active = *found;
  // Read before drawing: the card keeps its raised fill while the menu shows, and a click toggles
  // rather than reopens.
  const bool open = ImGui::IsPopupOpen(kSwitcherPopup);
  Interaction card = clickable_area("playlist-card", ImVec2(ImGui::GetContentRegionAvail().x, 58.0f));
  mark_item("playlist-selector");
  if (card.visible) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(card.min, card.max, card.hovered || open ? palette::SURFACE_RAISED : palette::SURFACE,
                           12.0f);
    painter->AddRect(ImVec2(card.min.x + 0.5f, card.min.y + 0.5f), ImVec2(card.max.x - 0.5f, card.max.y - 0.5f),
                     palette::BORDER, 12.0f, 0, 1.0f);
    // 44 px on the right stay free for the chevron; both the title and the status are cut to one
    // row at this width.
    const float width = card.width() - 44.0f;
    const std::string_view title = active ? std::string_view(active->name) : "Choose a playlist";
    paint_text_block(painter, text_label(title, 14.0f, palette::TEXT, width, row_limit::kLine),
                     ImVec2(card.min.x + 12.0f, card.min.y + 10.0f));
    // nullptr when no playlist is active, which playlist_status treats as having no source to
    // name.
    const PlaylistStatus status = playlist_status(app, active ? &*active : nullptr);
    if (!status.text.empty())
      paint_text_block(
          painter,
          text_label(status.text, 12.0f, status.error ? palette::DANGER : palette::TEXT_MUTED, width, row_limit::kLine),
          ImVec2(card.min.x + 12.0f, card.min.y + 32.0f));
    const float middle = card.centre().y;
    // A downward V, 8 px wide and 4 px tall, centred on the card's middle, 14 to 22 px from its
    // right edge.
    const ImVec2 chevron[] = {ImVec2(card.max.x - 22.0f, middle - 2.0f), ImVec2(card.max.x - 18.0f, middle + 2.0f),
                              ImVec2(card.max.x - 14.0f, middle - 2.0f)};
    painter->AddPolyline(chevron, 3, palette::TEXT_MUTED, 0, 1.5f);
  }
  if (card.clicked) {
    if (open)
      ImGui::CloseCurrentPopup();
    else
      ImGui::OpenPopup(kSwitcherPopup);
  }
  return ImRect(card.min, card.max);
}

// Ending above `bottom`: the entries below it stay in sight, so a click on one
// is a click outside the menu, which only closes it.
void switcher_menu(const App& app, const ImRect& card, float bottom, Intents& intents) {
  // At the card's lower left, as wide as the card; the height of 0 lets the popup fit its content.
  ImGui::SetNextWindowPos(ImVec2(card.Min.x, card.Max.y));
  ImGui::SetNextWindowSize(ImVec2(card.GetWidth(), 0.0f));
  if (!begin_menu_popup(kSwitcherPopup)) return;
  // The menu gets the room down to `bottom`, less the popup's vertical padding.
  const SwitcherChoice choice = playlist_switcher_menu(app, ImGui::GetContentRegionAvail().x, card.GetWidth(),
                                                       bottom - ImGui::GetStyle().WindowPadding.y);
  // Any choice closes the popup before it ends; the intents follow after the popup is closed.
  if (choice.playlist || choice.add || choice.manage) ImGui::CloseCurrentPopup();
  end_menu_popup();
  // Choosing the playlist that is already active pushes nothing.
  if (choice.playlist && (!app.store.active || *choice.playlist != *app.store.active))
    intents.push(ask::SelectPlaylist{*choice.playlist});
  if (choice.add) intents.push(ask::NewPlaylist{SourceKind::Link});
  if (choice.manage) intents.push(ask::GoTo{Screen{Screen::Kind::Playlists, ItemKind::Live}});
}

// The ID comes from the text, so entries stay distinct whatever their icon. `shown` changes at
// once on a click, so entries drawn later in the same frame already show the new selection.
void nav_entry(std::string_view icon, std::string_view text, Screen target, std::optional<std::string> badge,
               Screen& shown, Intents& intents) {
  ImGui::PushID(text.data(), text.data() + text.size());
  const bool clicked = sidebar_item(icon, text, shown == target,
                                    badge ? std::optional<std::string_view>(*badge) : std::nullopt);
  ImGui::PopID();
  // Test mark named from the text, e.g. "nav-Home".
  mark_item("nav-" + std::string(text));
  if (clicked) {
    shown = target;
    intents.push(ask::GoTo{target});
  }
}

// A 10 by 16 dummy holds the status dot's place, drawn in the success colour when a player is
// available and in the star colour otherwise.
void player_status_line(const App& app) {
  const PlayerLabel player = player_label(app);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(10.0f, 16.0f));
  paint_status_dot(ImGui::GetWindowDrawList(), at.x + 5.0f, at.y + 8.0f,
                   player.available ? palette::SUCCESS : palette::STAR);
  ImGui::SameLine();
  label(sidebar_player_line(app), 12.0f, palette::TEXT_DIM);
}

}  // namespace

// The first case that holds wins: loading, then a loaded catalogue, then a load error, then the
// source kind; empty with nothing active. Refreshing in place shows no timer; otherwise elapsed
// seconds are truncated and never negative, so 7.9 s shows 7.
PlaylistStatus playlist_status(const App& app, const Playlist* active) {
  if (app.loading) {
    if (app.loading->refreshing_in_place) return {"Updating\xE2\x80\xA6", false};
    const auto elapsed = app.env().clock->monotonic() - app.loading->started;
    const long long seconds =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    // snprintf cuts an over-long text to the 48 bytes rather than overflowing.
    char text[48];
    std::snprintf(text, sizeof text, "Loading\xE2\x80\xA6 %llds", seconds);
    return {text, false};
  }
  if (app.catalog) {
    const Catalog& catalog = *app.catalog;
    const int64_t now = app.env().clock->unix_seconds();
    // Item count and the age of the fetch, joined by a separator.
    return {counted(catalog.item_count(), "item", "items") + " \xC2\xB7 " + time_ago(catalog.fetched_at, now), false};
  }
  if (app.load_error) return {"Couldn't load", true};
  if (!active) return {};
  return {std::string(source_kind_name(active->source)), false};
}

// Counts the section's items.
std::optional<std::string> section_badge(const App& app, ItemKind kind) {
  if (!app.catalog) return std::nullopt;
  const size_t count = app.catalog->section(kind).items.size();
  if (count == 0) return std::nullopt;
  return format_count(count);
}

// Only favorites saved under the active playlist count; none when no playlist is active.
std::optional<std::string> favorites_badge(const App& app) {
  if (!app.store.active) return std::nullopt;
  const size_t count = static_cast<size_t>(std::count_if(
      app.store.favorites.begin(), app.store.favorites.end(),
      [&](const Saved& saved) { return saved.playlist == *app.store.active; }));
  if (count == 0) return std::nullopt;
  return format_count(count);
}

std::string sidebar_player_line(const App& app) {
  const PlayerChoice choice = app.store.settings.player;
  // The built-in line only when a built-in player exists and the setting allows it; otherwise the
  // name player_label gives.
  if (app.player && (choice == PlayerChoice::Auto || choice == PlayerChoice::Builtin)) return "Built-in player ready";
  return "Plays in " + player_label(app).name;
}

void sidebar_panel(const App& app, const BrandTextures& brand, Intents& intents) {
  // A copy that nav_entry updates as entries are clicked.
  Screen shown = app.screen;
  brand_header(brand, intents);
  gap(18.0f);

  std::optional<ImRect> card;
  // With no playlists there is no card, so `card` stays empty and no switcher menu is drawn.
  if (app.store.playlists.empty()) {
    if (primary_button("➕  Add your playlist"_ui).clicked) intents.push(ask::NewPlaylist{SourceKind::Link});
  } else {
    card = selector_card(app);
  }

  // On a window too short, the gaps and the spacing between entries shrink
  // alike so the footer and its player line stay inside the window.
  const float spacing_full = ImGui::GetStyle().ItemSpacing.y;
  // The footer's last row ends 14 px above the window's bottom edge.
  const float bottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight() - 14.0f;
  const float heading = 4.0f + text_size("BROWSE", 11.0f, FontFace::SemiBold).y;
  constexpr float kEntry = 38.0f;
  constexpr int kEntries = 8;  // six above, Playlists and Settings in the footer
  // Heights that never shrink: two headings (4 px of gaps plus the text), eight entries and the
  // status row.
  const float fixed = 2.0f * heading + kEntries * kEntry + kInteractiveHeight;
  // What shrinks: the gaps of 16, 14 and 6 px and ten item spacings (eight entries, two headings).
  const float flexible = 16.0f + 14.0f + 6.0f + (kEntries + 2) * spacing_full;
  const float room = bottom - ImGui::GetCursorScreenPos().y;
  // E.g. when room minus fixed is half of flexible, scale is 0.5: the gaps become 8, 7 and 3 and
  // the spacing halves. Below fixed it is 0, above the full height 1.
  const float scale = std::clamp((room - fixed) / flexible, 0.0f, 1.0f);
  const float spacing = spacing_full * scale;
  StyleVars vars;
  vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, spacing));

  gap(16.0f * scale);
  sidebar_heading("BROWSE");
  nav_entry("🏠"_ui, "Home", Screen::home(), std::nullopt, shown, intents);
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series})
    nav_entry(kind_icon(kind), kind_display_name(kind), Screen::browse_of(kind), section_badge(app, kind), shown,
              intents);
  gap(14.0f * scale);
  sidebar_heading("LIBRARY");
  nav_entry("⭐"_ui, "Favorites", Screen{Screen::Kind::Favorites, ItemKind::Live}, favorites_badge(app), shown,
            intents);
  nav_entry("🕘"_ui, "Recently watched", Screen{Screen::Kind::Recent, ItemKind::Live}, std::nullopt, shown,
            intents);

  // The footer stands at the bottom of the panel: Playlists, Settings, a gap, the player status.
  const float footer_height = kEntry + spacing + kEntry + spacing + 6.0f * scale + kInteractiveHeight;
  const float top = bottom - footer_height;
  // The cursor only moves down: when the entries already reach past the footer's top, the footer
  // follows them directly.
  if (top > ImGui::GetCursorScreenPos().y) ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
  // The menu's bottom is 8 px above the footer's first entry.
  if (card) switcher_menu(app, *card, ImGui::GetCursorScreenPos().y - 8.0f, intents);
  const size_t playlists = app.store.playlists.size();
  nav_entry("📂"_ui, "Playlists", Screen{Screen::Kind::Playlists, ItemKind::Live},
            playlists > 0 ? std::optional<std::string>(format_count(playlists)) : std::nullopt, shown, intents);
  nav_entry("⚙"_ui, "Settings", Screen{Screen::Kind::Settings, ItemKind::Live}, std::nullopt, shown, intents);
  gap(6.0f * scale);
  const float row_top = ImGui::GetCursorPosY();
  // Centres the 16 px status line in a row of kInteractiveHeight; a 32 px row would put it 8 px
  // down.
  ImGui::SetCursorPosY(row_top + (kInteractiveHeight - 16.0f) / 2.0f);
  player_status_line(app);
  mark_item("player-status-line");
}

}  // namespace kerno
