/*
 * Draws the floating channel list over a live player: a header with the current category and a
 * close cross, a search field, and a clipped, scrollable list of channel rows. channel_list_panel
 * reads the rows, the chosen row and the search text from App, and turns clicks and typing into
 * intents instead of changing App. Scrolling depends on memory kept between frames in ImGui's
 * window state storage: hashes of the playing channel's key and of the search text, and the last
 * chosen row index. Comparing these with this frame's values separates opening, channel changes,
 * search changes and keyboard moves. Rows have a fixed pitch, so a row's offset is its index times
 * that pitch, which the scroll helpers and the list clipper both rely on.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui_internal.h>

#include "app/app.hpp"
#include "player_ui/overlays.hpp"
#include "player_ui/player_layout.hpp"
#include "player_ui/player_texts.hpp"
#include "player_ui/player_widgets.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "widgets/basics.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"
#include "widgets/text_input.hpp"

namespace kerno {
namespace {

constexpr float kChannelsWidth = 340.0f;
constexpr float kRowHeight = 44.0f;

// Each row takes its height plus the 2-pixel vertical item spacing set for the list, so row n
// starts at n × 46; this must stay in step with the ItemSpacing set before the list.
constexpr float kRowPitch = kRowHeight + 2.0f;

// Scroll offset that puts the row's middle in the middle of the view: row 10 in a 400-high view
// gives 460 − (400 − 44) / 2 = 282. Rows near the top would need a negative offset, so it is
// clamped to 0.
float centred_scroll(size_t row, float height) {
  return std::max(static_cast<float>(row) * kRowPitch - (height - kRowHeight) * 0.5f, 0.0f);
}

// Linear search by item key over the filtered rows. Returns the position within shown, not the
// item index, and nothing when the key is filtered out or the list is empty.
std::optional<size_t> row_of(const std::vector<ItemIndex>& shown, const std::vector<Item>& items,
                             std::string_view key) {
  for (size_t row = 0; row < shown.size(); ++row)
    if (items[shown[row]].key() == key) return row;
  return std::nullopt;
}

bool player_channel_row(ImageLoader& images, const Item& item, bool now_playing, bool chosen) {
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const Interaction row = clickable_area("channel", ImVec2(width, kRowHeight));
  // When the area is not visible nothing is painted, but its click result is still passed back.
  if (!row.visible) return row.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The playing row's tint takes precedence over the hover and chosen highlights. The chosen row
  // also gets an outline, so it stays visible even on the playing row.
  if (now_playing)
    painter->AddRectFilled(row.min, row.max, palette::ACCENT_TINT, 8.0f);
  else if (row.hovered || chosen)
    painter->AddRectFilled(row.min, row.max, palette::SURFACE_RAISED, 8.0f);
  if (chosen) painter->AddRect(row.min, row.max, palette::ACCENT_SOFT, 8.0f, 0, 1.5f);
  const float middle = row.centre().y;
  // The number is right-aligned at x + 30 so numbers of different lengths line up. The logo box
  // then spans 38 to 94, and the name starts at 104.
  paint_text(painter, ImVec2(row.min.x + 30.0f, middle), Anchor::RightCentre, std::to_string(item.number()), 11.5f,
             palette::TEXT_DIM);
  const ImVec2 logo(row.min.x + 38.0f, row.min.y + 6.0f);
  poster_image(images, logo, ImVec2(logo.x + 56.0f, logo.y + 32.0f), item.logo(), item.name(), 5.0f, ImageFit::Contain);
  // The width left for the name subtracts 120 for the number, the logo and the playing dot at the
  // right edge.
  const TextBlock name = text_label(item.name(), 13.5f, now_playing ? palette::WHITE : palette::TEXT_SOFT,
                                    width - 120.0f, row_limit::kLine);
  paint_text_block(painter, name, ImVec2(row.min.x + 104.0f, middle - name.extent.y * 0.5f));
  if (now_playing) painter->AddCircleFilled(ImVec2(row.max.x - 14.0f, middle), 4.0f, palette::SUCCESS);
  return row.clicked;
}

// Enter (which plays the chosen row) and Escape (which empties the search)
// end the field's editing; the search goes on with the keyboard, its caret
// where it was.
void keep_search_focus() {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // The ID is taken in the current ID scope, and GetItemID below reads the last item, so this must
  // be called right after the search field.
  const ImGuiID slot = ImGui::GetID("search-active");
  const bool active = ImGui::IsItemActive();
  const bool ended_by_key = ImGui::IsKeyPressed(ImGuiKey_Enter, false) ||
                            ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false) ||
                            ImGui::IsKeyPressed(ImGuiKey_Escape, false);
  // The stored flag holds last frame's activity. If the field was being edited then, is not active
  // now, and Enter or Escape was pressed this frame, the key ended the edit, so the field is
  // reactivated with its text state kept.
  if (storage->GetBool(slot) && !active && ended_by_key) {
    ImGui::ActivateItemByID(ImGui::GetItemID());
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
  }
  // The flag stays set through the frame in which a key ended editing, so that frame does not
  // clear it before the field is reactivated.
  storage->SetBool(slot, active || (storage->GetBool(slot) && ended_by_key));
}

}  // namespace

void channel_list_panel(const App& app, ImageLoader& images, Intents& intents) {
  // Only a live session with a loaded catalogue has a channel list; otherwise nothing is drawn and
  // no intents are pushed.
  if (!app.now_playing || app.now_playing->item.kind() != ItemKind::Live || !app.catalog) return;
  const std::vector<Item>& items = app.catalog->live.items;
  const App::PlayerChannels channels = app.player_channels(*app.catalog, app.now_playing->item);
  const std::string query = channel_query(app.channel_search);
  const ItemList rows = app.player_channel_rows();
  const std::vector<ItemIndex>& shown = *rows;
  const std::optional<size_t> chosen_row = app.chosen_channel_row();
  const std::string subtitle = channels.category ? *channels.category : "All channels";

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The height leaves 260 of the viewport unused but never drops below 200, so a short window
  // still shows several rows.
  const float height = std::max(viewport->Size.y - 260.0f, 200.0f);
  // The panel is placed kChannelListLeft in from the viewport's right edge and 90 below its top.
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x - kChannelListLeft, viewport->Pos.y + 90.0f));
  ImGui::SetNextWindowSize(ImVec2(kChannelsWidth + 28.0f, height + 28.0f));
  const FloatingPanel panel("##player-channels", palette::rgb(13, 7, 29, 240), 14.0f, ImGuiWindowFlags_None);

  const float top = ImGui::GetCursorPosY();
  label("Channels", 16.0f, palette::TEXT, bold_family());
  ImGui::SameLine();
  ImGui::SetCursorPosY(top + 3.0f);
  // The cross's width is measured first. The category text is then limited to the rest of the
  // line, and the cross is pushed to the right edge.
  const float cross_width = text_size("✖"_ui, 12.0f).x + 8.0f;
  const TextBlock category = text_label(subtitle, 12.5f, palette::TEXT_MUTED,
                                        ImGui::GetContentRegionAvail().x - cross_width - 8.0f, 1);
  const ImVec2 category_at = ImGui::GetCursorScreenPos();
  // Dummy reserves the text's space in the layout; the text is painted separately, at the position
  // taken before it.
  ImGui::Dummy(ImVec2(std::max(category.extent.x, 1.0f), category.extent.y));
  paint_text_block(ImGui::GetWindowDrawList(), category, category_at);
  ImGui::SameLine();
  ImGui::SetCursorPos(
      ImVec2(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x - cross_width, 0.0f), top + 2.0f));
  const Interaction cross = clickable_area("close", ImVec2(cross_width, 18.0f));
  paint_text(ImGui::GetWindowDrawList(), cross.centre(), Anchor::CentreCentre, "✖"_ui, 12.0f,
             cross.hovered ? palette::TEXT : palette::TEXT_MUTED);
  mark_item("channels-close");
  const bool close = cross.clicked;

  ImGui::SetNextItemWidth(-FLT_MIN);
  // The field edits a copy. App's search only changes through SetChannelSearch, so this frame
  // still draws the previous results.
  std::string search = app.channel_search;
  if (text_input("##find-channel", search, 0, "🔍  Find a channel"_ui.data()))
    intents.push(player_intent::SetChannelSearch{std::move(search)});
  mark_item("channels-search");
  // This must directly follow the text input, since it inspects the last item.
  keep_search_focus();
  gap(4.0f);
  StyleVars row_vars;
  row_vars.set(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
  std::optional<ItemIndex> clicked;
  // The list opens with the playing channel in its middle, and brings it back
  // into view when another channel starts (→, Page Down) while it is open.
  const std::string_view playing_key = app.now_playing->item.key();
  const ImGuiID playing_slot = ImGui::GetID("playing");
  // ImGuiStorage keeps ints, so the playing key is kept as its hash and compared with last
  // frame's.
  const auto playing_hash = static_cast<int>(ImHashStr(playing_key.data(), playing_key.size()));
  const bool opening = ImGui::IsWindowAppearing();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // In a new window the storage returns 0, so the first frame usually counts as changed; the
  // opening case is handled separately.
  const bool playing_changed = storage->GetInt(playing_slot) != playing_hash;
  storage->SetInt(playing_slot, playing_hash);
  // The row ↑/↓ moved to scrolls into view.
  const ImGuiID chosen_slot = ImGui::GetID("chosen");
  const int chosen_value = chosen_row ? static_cast<int>(*chosen_row) : -1;
  // A chosen-row change only counts while app.channel_cursor is set, so a search or a click does
  // not move the scroll. The value -1 marks no chosen row.
  const bool chosen_moved = app.channel_cursor && storage->GetInt(chosen_slot, -1) != chosen_value;
  storage->SetInt(chosen_slot, chosen_value);
  // Another search text lists other channels: they show from the first match.
  const ImGuiID query_slot = ImGui::GetID("query");
  const auto query_hash = static_cast<int>(ImHashStr(query.data(), query.size()));
  const bool query_changed = storage->GetInt(query_slot) != query_hash;
  storage->SetInt(query_slot, query_hash);
  std::optional<size_t> playing_row;
  // The playing row is looked up when the panel opens, and when the channel changes without the
  // search also changing. A new search scrolls to the top instead.
  if (opening || (playing_changed && !query_changed)) playing_row = row_of(shown, items, playing_key);
  const float rows_height = std::max(ImGui::GetContentRegionAvail().y, 1.0f);
  if (opening && playing_row) {
    // Set before the list exists, with its height known, so its first frame
    // already shows the row.
    ImGui::SetNextWindowContentSize(ImVec2(0.0f, static_cast<float>(shown.size()) * kRowPitch));
    ImGui::SetNextWindowScroll(ImVec2(0.0f, centred_scroll(*playing_row, rows_height)));
  } else if (query_changed && !opening) {
    ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
  }
  if (ImGui::BeginChild("##channel-rows", ImVec2(0.0f, rows_height))) {
    // After opening, the playing row moves the scroll only when it is not already fully visible,
    // and is then centred.
    if (!opening && playing_row) {
      const float row_top = static_cast<float>(*playing_row) * kRowPitch;
      if (row_top < ImGui::GetScrollY() || row_top + kRowHeight > ImGui::GetScrollY() + ImGui::GetWindowHeight())
        ImGui::SetScrollY(centred_scroll(*playing_row, ImGui::GetWindowHeight()));
    }
    // The chosen row scrolls only as far as needed: to its top when it lies above the view, or
    // until its bottom meets the view's bottom when it lies below. This runs after the playing-row
    // check, so it wins when both apply.
    if (chosen_moved && chosen_row) {
      const float row_top = static_cast<float>(*chosen_row) * kRowPitch;
      if (row_top < ImGui::GetScrollY())
        ImGui::SetScrollY(row_top);
      else if (row_top + kRowHeight > ImGui::GetScrollY() + ImGui::GetWindowHeight())
        ImGui::SetScrollY(row_top + kRowHeight - ImGui::GetWindowHeight());
    }
    ImGuiListClipper clipper;
    // With the fixed pitch, the clipper visits only the rows in view, so a long list costs only
    // its visible rows.
    clipper.Begin(static_cast<int>(shown.size()), kRowPitch);
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const ItemIndex index = shown[static_cast<size_t>(row)];
        const Item& item = items[index];
        // Row IDs come from the item index, so a row's widget state follows its channel when
        // filtering shifts positions.
        ImGui::PushID(static_cast<int>(index));
        if (player_channel_row(images, item, item.key() == playing_key, chosen_row == static_cast<size_t>(row)))
          clicked = index;
        mark_item("channel-row-" + std::to_string(row));
        ImGui::PopID();
      }
    }
  }
  // EndChild is called whether or not BeginChild returned true, as ImGui requires.
  ImGui::EndChild();
  mark_window_rect("channels-panel");

  // Pushed on every frame the panel draws, so the player's controls stay shown while it is open.
  intents.push(player_intent::KeepControlsShown{});
  // ShowPanel with no panel closes the open overlay, the same way an open toggle closes itself in
  // the control bar.
  if (close) intents.push(player_intent::ShowPanel{});
  if (clicked) intents.push(player_intent::PlayChannel{*clicked});
}

}  // namespace kerno
