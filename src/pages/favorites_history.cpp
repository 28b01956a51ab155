// The parts of the Favorites and Recently watched pages: the kind buttons,
// the favourite channels and posters, and the history's header and rows.

#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "app/library_views.hpp"
#include "display/display.hpp"
#include "pages/pages.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"
#include "widgets/items.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

using namespace palette;

// Fill of a hovered history row.
constexpr ImU32 kRowHover = rgb(21, 29, 69);

// A kind outside the enum gets the same icon as Live.
std::string_view kind_icon(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "\xF0\x9F\x93\xBA";
    case ItemKind::Movie: return "\xF0\x9F\x8E\xAC";
    case ItemKind::Series: return "\xF0\x9F\x8E\x9E";
  }
  return "\xF0\x9F\x93\xBA";
}

// One button per kind in Live, Movie, Series order; each count is found by scanning `saved` every
// frame. A click sets favorites_filter right away, during the drawing.
void favorite_kind_chips(App& app, const std::vector<Saved>& saved) {
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series}) {
    if (kind != ItemKind::Live) ImGui::SameLine(0.0f, 8.0f);
    size_t count = 0;
    for (const Saved& entry : saved) count += entry.item.kind() == kind ? 1 : 0;
    const std::string text = favorite_chip_text(kind, count);
    const bool selected = app.favorites_filter == kind;
    // The kind as ID keeps the three buttons, which share the "##chip" suffix, from colliding.
    ImGui::PushID(static_cast<int>(kind));
    ImGui::PushStyleColor(ImGuiCol_Button, selected ? ACCENT : SURFACE);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, selected ? ACCENT : SURFACE_RAISED);
    // Width is the text width plus 28 px, height a fixed 34 px.
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str(), nullptr, true);
    // "##" keeps the text out of the ID, whatever it holds.
    const bool clicked = ImGui::Button((text + "##chip").c_str(), ImVec2(extent.x + 28.0f, 34.0f));
    ImGui::PopStyleColor(2);
    mark_item(std::string("favorites-") + std::string(item_kind_name(kind)));
    ImGui::PopID();
    if (clicked) app.favorites_filter = kind;
  }
}

// Rows drawn with 2 px vertical spacing; they only report through `chosen`, and a later row with
// an action in the same frame replaces an earlier one.
void favorite_channel_rows(const std::vector<Saved>& saved, ImageLoader& images,
                           std::optional<std::pair<Item, ItemAction>>& chosen) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
  for (size_t row = 0; row < saved.size(); ++row) {
    // The row index as ID keeps identical saved items apart.
    ImGui::PushID(static_cast<int>(row));
    const ItemAction action = item_row(images, saved[row].item, false, true, true);
    mark_item("favorite-" + std::to_string(row));
    ImGui::PopID();
    if (action != ItemAction::None) chosen = std::make_pair(saved[row].item, action);
  }
  ImGui::PopStyleVar();
}

void favorite_poster_grid(const std::vector<Saved>& saved, ImageLoader& images, std::optional<Item>& opened) {
  constexpr float kCard = 160.0f;
  constexpr float kGap = 18.0f;
  const float width = ImGui::GetContentRegionAvail().x;
  // For a width of 700: (700 + 18) / (160 + 18) = 4.03, so 4 columns; any width too narrow for one
  // card still gives 1.
  const int columns = std::max(1, static_cast<int>((width + kGap) / (kCard + kGap)));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kGap, kGap));
  for (size_t index = 0; index < saved.size(); ++index) {
    // Each index that is a multiple of `columns` starts a new row; the rest follow on the same
    // line.
    if (index % static_cast<size_t>(columns) != 0) ImGui::SameLine(0.0f, kGap);
    ImGui::PushID(static_cast<int>(index));
    const Interaction card = item_card(images, saved[index].item, kCard, true);
    mark_item("favorite-card-" + std::to_string(index));
    ImGui::PopID();
    if (card.clicked) opened = saved[index].item;
  }
  ImGui::PopStyleVar();
}

void history_header(App& app, const std::vector<std::pair<size_t, Saved>>& entries) {
  // One row, centred on the button's height; the button ends at the right edge.
  const char* text = "\xF0\x9F\x97\x91  Clear history";
  constexpr float kButtonHeight = 36.0f;
  // The button's width is its text at kButtonSize plus the frame padding on both sides.
  const float button = text_size(text, kButtonSize).x + 2.0f * ImGui::GetStyle().FramePadding.x;
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  const ImVec2 start = ImGui::GetCursorPos();
  const std::string count = std::to_string(entries.size()) + " items";
  const float count_height = text_size(count, ImGui::GetFontSize()).y;
  // Centres the count on the button: for a 16 px text the offset is (36 - 16) / 2 = 10 px.
  ImGui::SetCursorPosY(start.y + (kButtonHeight - count_height) * 0.5f);
  label(count, ImGui::GetFontSize(), TEXT_MUTED);
  ImGui::SameLine();
  // The max keeps the button to the right of the count when the row is too narrow to end it at the
  // right edge.
  ImGui::SetCursorPos(ImVec2(std::max(ImGui::GetCursorPosX(), right - button), start.y));
  if (secondary_button(text).clicked) clear_history(app);
  mark_item("history-clear");
}

// `removal` gets the entry's position in the whole history, not the row index; a click sets one of
// the two outputs and resets the other.
void history_rows(const std::vector<std::pair<size_t, Saved>>& entries, ImageLoader& images,
                  std::optional<size_t>& removal, std::optional<Saved>& replay) {
  for (size_t row = 0; row < entries.size(); ++row) {
    const auto& [position, entry] = entries[row];
    const Item& item = entry.item;
    ImGui::PushID(static_cast<int>(row));
    // Drawing happens only when the area is visible, but the click handling further down runs for
    // every row.
    const Interaction area = clickable_area("history-row", ImVec2(ImGui::GetContentRegionAvail().x, 64.0f));
    mark_item("history-" + std::to_string(row));
    // End-to-end tests read which entry a row shows through a second mark.
    mark_item("history-" + std::to_string(row) + "-" + std::string(item.name()) + "-" + entry.subtitle);
    if (area.visible) {
      ImDrawList* painter = ImGui::GetWindowDrawList();
      const float l = area.min.x, t = area.min.y, r = area.max.x, c = area.centre().y;
      if (area.hovered) painter->AddRectFilled(area.min, area.max, kRowHover, 10.0f);
      const bool live = item.kind() == ItemKind::Live;
      poster_image(images, ImVec2(l + 8.0f, t + 8.0f), ImVec2(l + 8.0f + (live ? 84.0f : 32.0f), t + 56.0f),
                   item.logo(), item.name(), 6.0f, live);
      // Leaves 108 px on the left for the image and 200 px on the right for the time and remove
      // mark, never below 10 px.
      const float text_width = std::max(10.0f, r - l - 108.0f - 200.0f);
      paint_text_block(painter, text_label(item.name(), 14.5f, TEXT, text_width, 1), ImVec2(l + 108.0f, t + 13.0f));
      const std::string second =
          std::string(kind_icon(item.kind())) + "  " + (entry.subtitle.empty() ? std::string(item.group()) : entry.subtitle);
      paint_text_block(painter, text_label(second, 12.5f, TEXT_MUTED, text_width, 1), ImVec2(l + 108.0f, t + 35.0f));
      paint_text(painter, ImVec2(r - 64.0f, c), Anchor::RightCentre, time_ago(entry.at), 12.5f, TEXT_DIM);
      if (area.hovered) {
        paint_text(painter, ImVec2(r - 26.0f, c), Anchor::CentreCentre, "\xE2\x9C\x96", 13.0f, TEXT_MUTED);
        tooltip("Click to play again");
      }
    }
    // The remove mark sits inside the row: where the click landed decides.
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float c = area.centre().y;
    // A 28 × 28 px box whose right side is 12 px from the row's right edge; it contains the mark
    // painted at r - 26 on hover.
    const bool on_remove = mouse.x >= area.max.x - 40.0f && mouse.x <= area.max.x - 12.0f && mouse.y >= c - 14.0f &&
                           mouse.y <= c + 14.0f;
    if (area.clicked) {
      if (on_remove) {
        removal = position;
        replay.reset();
      } else {
        replay = entry;
        removal.reset();
      }
    }
    ImGui::PopID();
  }
}

}  // namespace

void install_favorites_history(LibraryScreens& screens, PageContext context) {
  (void)context;
  screens.favorite_kind_chips = favorite_kind_chips;
  screens.favorite_channel_rows = favorite_channel_rows;
  screens.favorite_poster_grid = favorite_poster_grid;
  screens.history_header = history_header;
  screens.history_rows = history_rows;
}

}  // namespace kerno
