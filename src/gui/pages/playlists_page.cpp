/*
 * Draws the playlists page: a header row with a short description and an add button, then either
 * an empty state or a scrolling child with one framed card per stored playlist, in store order.
 * Each card has an icon tile, an info group (name, an ACTIVE badge on the active one, source line,
 * and a detail line broken between its parts) and a right-aligned button row. Header presses push
 * their ask at once. Card presses go into one optional intent that the list pushes after every
 * card is drawn. Only the active playlist's card gets the catalogue for its detail line; the
 * others pass null.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/playlist_texts.hpp"
#include "pages/browse_widgets.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

constexpr ImU32 kBadgeFill = palette::rgb(18, 44, 36);

// Lays out a 36-px row: the description is pushed down to sit centred on it, while the add button
// keeps the row's top and is pushed to the right edge.
void playlists_header(Intents& intents) {
  const float row_top = ImGui::GetCursorPosY();
  const std::string_view button_text = "➕  Add playlist"_ui;
  const float add_width = button_width(button_text, FontFace::SemiBold);
  ImGui::SetCursorPosY(row_top + (36.0f - text_size("Y", kBodySize).y) * 0.5f);
  label("Your TV services. The active playlist is what you browse.", kBodySize, palette::TEXT_MUTED);
  ImGui::SameLine();
  // std::max keeps the button from moving left of where SameLine put it. With 300 px left and a
  // 120-px button it lands 180 px further right; when the text leaves less room than the button,
  // it just follows the text.
  ImGui::SetCursorPos(ImVec2(std::max(ImGui::GetCursorPosX(), ImGui::GetCursorPosX() +
                                                                   ImGui::GetContentRegionAvail().x - add_width),
                             row_top));
  if (primary_button(button_text).clicked) intents.push(ask::NewPlaylist{SourceKind::Link});
  mark_item("playlists-add");
}

// The detail line breaks between its parts, never inside one, so a narrow
// card shows the expiry and the connections on a second line. A part wider
// than the card is cut (true: the caller shows the whole line on hover).
bool playlist_detail_rows(uint64_t id, std::string_view detail, float width) {
  constexpr std::string_view kSeparator = "  \xC2\xB7  ";
  constexpr float kSize = 12.5f;
  std::vector<std::string_view> parts;
  // Splits on the separator: a detail with two separators gives three parts, one without gives one
  // part, and an empty detail gives a single empty part.
  for (size_t start = 0;;) {
    const size_t end = detail.find(kSeparator, start);
    parts.push_back(detail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + kSeparator.size();
  }
  std::vector<std::string> rows(1);
  for (std::string_view part : parts) {
    std::string longer = rows.back().empty() ? std::string(part) : rows.back() + std::string(kSeparator) + std::string(part);
    // A part joins the current row unless the joined text would be cut at the width. An empty row
    // takes the part whatever its width, so an overlong part stands alone on its row and is cut
    // when drawn.
    if (!rows.back().empty() && text_label(longer, kSize, palette::TEXT_DIM, width, row_limit::kLine).cut)
      rows.emplace_back(part);
    else
      rows.back() = std::move(longer);
  }
  bool cut = false;
  for (size_t index = 0; index < rows.size(); ++index) {
    const TextBlock line = text_label(rows[index], kSize, palette::TEXT_DIM, width, row_limit::kLine);
    const ImVec2 line_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(line.extent);
    cut = cut || line.cut;
    // The test mark carries the text actually drawn, with its rows joined and an ellipsis added
    // when cut, so tests can check where the line broke.
    if (marks_wanted()) {
      std::string drawn;
      for (int row = 0; row < line.row_count; ++row) drawn.append(line.rows[row].begin, line.rows[row].end);
      if (line.cut) drawn += "\u2026";
      mark_item("playlist-detail-row-" + std::to_string(id) + "-" + std::to_string(index) + "-" + drawn);
    }
    paint_text_block(ImGui::GetWindowDrawList(), line, line_at);
  }
  return cut;
}

void playlist_card_info(const Playlist& playlist, bool is_active, const Catalog* catalog, int64_t now, float width) {
  ImGui::BeginGroup();
  // The width minus 70, but at least 40, leaves room beside the name for the ACTIVE badge.
  const TextBlock name =
      text_label(playlist.name, 16.0f, palette::TEXT, std::max(width - 70.0f, 40.0f), row_limit::kLine, bold_family());
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(name.extent);
  if (name.cut && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) tooltip(playlist.name);
  mark_numbered("playlist-name-", playlist.id);
  paint_text_block(ImGui::GetWindowDrawList(), name, at);
  if (is_active) {
    ImGui::SameLine(0.0f, 8.0f);
    const char* badge = " ACTIVE ";
    const ImVec2 size = text_size(badge, 10.5f, FontFace::SemiBold);
    const ImVec2 badge_at = ImGui::GetCursorScreenPos();
    const float y = badge_at.y + (name.extent.y - size.y) * 0.5f;
    // The dummy is as tall as the name and the badge is centred on it, so the badge never changes
    // the line's height; its fill reaches 1 px above and below the text.
    ImGui::Dummy(ImVec2(size.x, name.extent.y));
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(ImVec2(badge_at.x, y - 1.0f), ImVec2(badge_at.x + size.x, y + size.y + 1.0f), kBadgeFill,
                           4.0f);
    paint_text(painter, ImVec2(badge_at.x, y), Anchor::LeftTop, badge, 10.5f, palette::SUCCESS, FontFace::SemiBold);
  }
  const std::string source = playlist_source_line(playlist);
  {
    const TextBlock line = text_label(source, 13.0f, palette::TEXT_MUTED, width, row_limit::kLine);
    const ImVec2 line_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(line.extent);
    if (line.cut && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) tooltip(source);
    paint_text_block(ImGui::GetWindowDrawList(), line, line_at);
  }
  const std::string detail = playlist_detail_line(playlist, catalog, now);
  if (!detail.empty()) {
    // Grouped so that IsItemHovered below covers every detail row, not just the last.
    ImGui::BeginGroup();
    const bool cut = playlist_detail_rows(playlist.id, detail, width);
    ImGui::EndGroup();
    if (cut && ImGui::IsItemHovered()) tooltip(detail, width);
    // Tests read the line drawn through its mark (named only when a mark goes anywhere).
    if (marks_wanted()) mark_item("playlist-detail-" + std::to_string(playlist.id) + "-" + detail);
  }
  ImGui::EndGroup();
}

void playlist_card(const App& app, const Playlist& playlist, bool is_active, std::optional<PageIntent>& intent) {
  const Catalog* catalog = is_active ? app.catalog.get() : nullptr;
  CardLook look{palette::SURFACE, is_active ? palette::ACCENT : palette::BORDER, 14.0f, 18.0f};
  begin_framed_card(look);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row_width = ImGui::GetContentRegionAvail().x;
  const float row_top = ImGui::GetCursorPosY();
  const float row_left = ImGui::GetCursorPosX();

  // Only the active card reflects a load in progress; while it runs, that card's refresh button is
  // disabled.
  const bool updating = is_active && app.loading.has_value();
  const std::string_view main_text = is_active ? (updating ? "Updating…" : "🔄  Refresh"_ui) : "Use this playlist";
  const float main_width = button_width(main_text, is_active ? FontFace::Regular : FontFace::SemiBold);
  // The main button plus two 32-px icon buttons and two spacings: a 100-px main button with 8 px
  // spacing takes 180 px.
  const float buttons_width = main_width + 32.0f * 2.0f + style.ItemSpacing.x * 2.0f;

  const ImVec2 icon_at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(46.0f, 46.0f));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(icon_at, ImVec2(icon_at.x + 46.0f, icon_at.y + 46.0f),
                         is_active ? palette::ACCENT_TINT : palette::SURFACE_RAISED, 12.0f);
  const bool login = std::holds_alternative<XtreamSource>(playlist.source);
  paint_text(painter, ImVec2(icon_at.x + 23.0f, icon_at.y + 23.0f), Anchor::CentreCentre,
             login ? "🔑"_ui : "📄"_ui, 20.0f, palette::TEXT_SOFT);
  ImGui::SameLine(0.0f, 6.0f + style.ItemSpacing.x);
  // Whatever the icon tile, its gaps and the buttons leave, but never under 60 px.
  const float info_width = std::max(row_width - 46.0f - 6.0f - style.ItemSpacing.x * 2.0f - buttons_width, 60.0f);
  playlist_card_info(playlist, is_active, catalog, app.env().clock->unix_seconds(), info_width);
  // GetItemRectSize here measures the info group; the row is at least as tall as the 46-px icon.
  const float row_height = std::max(46.0f, ImGui::GetItemRectSize().y);

  // Right to left: delete at the right end.
  const std::string id = std::to_string(playlist.id);
  ImGui::SameLine();
  // The buttons start at the right edge less their total width, centred for a 36-px button; the
  // 32-px ones reset their own Y.
  ImGui::SetCursorPos(ImVec2(row_left + row_width - buttons_width, row_top + (row_height - 36.0f) * 0.5f));
  if (is_active) {
    if (updating) ImGui::BeginDisabled();
    ImGui::SetCursorPosY(row_top + (row_height - 32.0f) * 0.5f);
    if (ImGui::Button(main_text.data(), ImVec2(0.0f, 32.0f))) intent = PageIntent{ask::RefreshPlaylist{}};
    mark_item("playlist-refresh-" + id);
    if (updating) ImGui::EndDisabled();
  } else {
    if (primary_button(main_text).clicked) intent = PageIntent{ask::UsePlaylist{playlist.id}};
    mark_item("playlist-use-" + id);
  }
  ImGui::SameLine();
  ImGui::SetCursorPosY(row_top + (row_height - 32.0f) * 0.5f);
  if (icon_button(LineIcon::Pencil, "Edit playlist").clicked) intent = PageIntent{ask::EditPlaylist{playlist.id}};
  mark_item("playlist-edit-" + id);
  ImGui::SameLine();
  ImGui::SetCursorPosY(row_top + (row_height - 32.0f) * 0.5f);
  if (icon_button(LineIcon::Bin, "Delete playlist").clicked) intent = PageIntent{ask::AskDeletePlaylist{playlist.id}};
  mark_item("playlist-delete-" + id);
  // Moves to the row's bottom and adds an empty item, so the card's content reaches that bottom
  // rather than where the last button ended.
  ImGui::SetCursorPosY(row_top + row_height);
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
  end_framed_card();
}

// The last button pressed is what the list asks for.
void playlists_page_list(const App& app, const std::vector<Playlist>& playlists, Intents& intents) {
  std::optional<PageIntent> intent;
  for (const Playlist& playlist : playlists) {
    // The 64-bit id goes into the ID stack as two ints: its low 31 bits, and the bits above them.
    // Ids that differ in any of those bits get separate widget IDs; id 2^31, for instance, gives 0
    // and 1.
    ImGui::PushID(static_cast<int>(playlist.id & 0x7fffffff));
    ImGui::PushID(static_cast<int>(playlist.id >> 31));
    playlist_card(app, playlist, app.store.active == playlist.id, intent);
    ImGui::PopID();
    ImGui::PopID();
    // Cards stand 10 px apart: the gap takes back the item spacing already added after each card.
    gap(10.0f - ImGui::GetStyle().ItemSpacing.y);
  }
  // Pushed once, after the loop, so at most one card intent reaches the App per frame.
  if (intent) intents.push(std::move(*intent));
}

}  // namespace

// The header shows even with no playlists, so a first one can always be added; the list child
// fills what is left of the page.
void playlists_page(const App& app, Intents& intents) {
  playlists_header(intents);
  gap(14.0f);
  if (app.store.playlists.empty()) {
    empty_state("📂"_ui, "No playlists yet",
                "Add the playlist details from your TV provider to start watching.");
    return;
  }
  if (ImGui::BeginChild("playlists", ImVec2(0.0f, 0.0f), ImGuiChildFlags_None)) {
    playlists_page_list(app, app.store.playlists, intents);
    room_under_page_cover();
  }
  ImGui::EndChild();
}

}  // namespace kerno
