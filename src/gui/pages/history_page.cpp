// The Recently watched page: the active playlist's entries, newest first.

#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "catalog/search.hpp"
#include "display/display.hpp"
#include "pages/page_parts.hpp"
#include "pages/pages.hpp"
#include "text/text.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "widgets/basics.hpp"
#include "widgets/cards.hpp"
#include "widgets/items.hpp"
#include "widgets/test_marks.hpp"

namespace kerno {
namespace {

using namespace palette;

// Entries carry their position in the whole history.
using Entries = std::vector<std::pair<size_t, Saved>>;

// The count label is centred vertically on the 36-pixel button, and the button is pushed against
// the right edge of the region.
void history_header(const Entries& entries, Intents& intents) {
  // One row, centred on the button's height; the button ends at the right edge.
  const std::string_view text = "🗑  Clear history"_ui;
  constexpr float kButtonHeight = 36.0f;
  const float button = button_width(text);
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  const ImVec2 start = ImGui::GetCursorPos();
  const std::string count = counted(entries.size(), "item", "items");
  const float count_height = text_size(count, ImGui::GetFontSize()).y;
  ImGui::SetCursorPosY(start.y + (kButtonHeight - count_height) * 0.5f);
  label(count, ImGui::GetFontSize(), TEXT_MUTED);
  ImGui::SameLine();
  // right − button puts the button's right edge on the region's edge. The max keeps it after the
  // count label when the region is too narrow for that.
  ImGui::SetCursorPos(ImVec2(std::max(ImGui::GetCursorPosX(), right - button), start.y));
  // Clears the history of the whole active playlist, not just the entries shown by the search.
  if (secondary_button(text).clicked) intents.push(ask::ClearPlaylistHistory{});
  mark_item("history-clear");
}

// Paints a row at least 56 pixels tall. The image is inset 8 pixels; a channel logo is 84 pixels
// wide and contained, other kinds are 32 wide and cover the space. The text column starts at 108
// and leaves 200 pixels on the right for the time and the remove mark.
void paint_history_row(ImageLoader& images, const Saved& entry, int64_t now, const Interaction& area) {
  const Item& item = entry.item;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const float l = area.min.x, t = area.min.y, r = area.max.x, c = area.centre().y;
  if (area.hovered) painter->AddRectFilled(area.min, area.max, SURFACE, 10.0f);
  const bool live = item.kind() == ItemKind::Live;
  poster_image(images, ImVec2(l + 8.0f, t + 8.0f), ImVec2(l + 8.0f + (live ? 84.0f : 32.0f), t + 56.0f), item.logo(),
               item.name(), 6.0f, live ? ImageFit::Contain : ImageFit::Cover);
  // For a 900-pixel row: 900 − 108 − 200 = 592 pixels for text. It never falls below 10.
  const float text_width = std::max(10.0f, r - l - 108.0f - 200.0f);
  paint_text_block(painter, text_label(item.name(), 14.5f, TEXT, text_width, row_limit::kLine),
                   ImVec2(l + 108.0f, t + 13.0f));
  // The saved subtitle is shown when it has one; otherwise the item's group is.
  const std::string_view detail = entry.subtitle.empty() ? item.group() : std::string_view(entry.subtitle);
  const std::string second = std::string(kind_icon(item.kind())) + "  " + std::string(detail);
  paint_text_block(painter, text_label(second, 12.5f, TEXT_MUTED, text_width, row_limit::kLine),
                   ImVec2(l + 108.0f, t + 35.0f));
  // The time's right end sits 64 pixels from the edge, which keeps it clear of the remove mark
  // centred 26 pixels from the edge.
  paint_text(painter, ImVec2(r - 64.0f, c), Anchor::RightCentre, time_ago(entry.at, now), 12.5f, TEXT_DIM);
  if (area.hovered) {
    paint_text(painter, ImVec2(r - 26.0f, c), Anchor::CentreCentre, "✖"_ui, 13.0f, TEXT_MUTED);
    tooltip("Click to play again");
  }
}

// Each entry is a 64-pixel clickable area. Where the click lands decides between removing the
// entry and playing it again, and at most one intent is pushed, after the loop.
void history_rows(const Entries& entries, int64_t now, ImageLoader& images, Intents& intents) {
  std::optional<PageIntent> asked;  // the last row clicked wins
  for (size_t row = 0; row < entries.size(); ++row) {
    const auto& [position, entry] = entries[row];
    ImGui::PushID(static_cast<int>(row));
    // Every row uses the same "history-row" ID; the row scope pushed above keeps them apart.
    const Interaction area = clickable_area("history-row", ImVec2(ImGui::GetContentRegionAvail().x, 64.0f));
    mark_item("history-" + std::to_string(row));
    // End-to-end tests read which entry a row shows through a second mark.
    mark_item("history-" + std::to_string(row) + "-" + std::string(entry.item.name()) + "-" + entry.subtitle);
    // Rows out of view skip painting but still take their space and still take clicks.
    if (area.visible) paint_history_row(images, entry, now, area);
    // The remove mark sits inside the row: where the click landed decides.
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float c = area.centre().y;
    // A 28 × 28 box between 40 and 12 pixels in from the right edge, centred on the row. Its
    // centre, 26 pixels in, is where the mark is painted.
    const bool on_remove = mouse.x >= area.max.x - 40.0f && mouse.x <= area.max.x - 12.0f && mouse.y >= c - 14.0f &&
                           mouse.y <= c + 14.0f;
    // Uses the entry's position in the whole history, not the row number, because a search skips
    // entries. If rows 0 and 1 hold positions 3 and 7, removing row 1 forgets position 7.
    if (area.clicked && on_remove) asked = PageIntent{ask::ForgetWatched{position}};
    // Plays the item again together with its saved subtitle.
    if (area.clicked && !on_remove) asked = PageIntent{ask::PlayItem{entry.item, entry.subtitle}};
    ImGui::PopID();
  }
  if (asked) intents.push(std::move(*asked));
}

}  // namespace

// Gathers the active playlist's history entries that match the query. The same empty state is
// shown when there is no history and when the search leaves nothing.
void history_page(const App& app, ImageLoader& images, Intents& intents) {
  const std::string query = prepare_query(app.search);
  Entries entries;
  size_t cursor = 0;
  // The search moves cursor forward on each call and returns nothing once no further entry
  // matches; each result pairs an entry with its position in the history.
  while (auto next = saved_search_next(app.store.recent, app.store.active, query, cursor))
    entries.push_back(std::move(*next));
  if (entries.empty()) {
    empty_state("🕘"_ui, "Nothing watched yet", "Channels, movies and episodes you play will show up here.");
    mark_item("history-empty");
    return;
  }
  history_header(entries, intents);
  gap(8.0f);
  // The clock is read once, so every row's time-ago in this frame uses the same moment.
  const int64_t now = app.env().clock->unix_seconds();
  if (ImGui::BeginChild("history", ImVec2(0.0f, 0.0f), ImGuiChildFlags_None)) {
    history_rows(entries, now, images, intents);
    room_under_page_cover();
  }
  ImGui::EndChild();
}

}  // namespace kerno
