// The Live TV, Movies and Series pages.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <imgui_internal.h>

#include "app/browse_rules.hpp"
#include "app/screen_texts.hpp"
#include "display/display.hpp"
#include "pages/browse_parts.hpp"
#include "pages/browse_widgets.hpp"
#include "pages/page_parts.hpp"
#include "text/text.hpp"
#include "theme/icons.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "util/test_report.hpp"
#include "widgets/cards.hpp"
#include "widgets/items.hpp"
#include "widgets/style_scope.hpp"
#include "widgets/test_marks.hpp"
#include "widgets/text_input.hpp"

namespace kerno {
namespace {

// The list clipper's row pitch is the sum of these two values, and the same gap is set as item
// spacing, so the two agree.
constexpr float kCategoryRowHeight = 34.0f;
constexpr float kCategoryRowGap = 2.0f;

// The return after the switch covers a kind value outside the enumerators.
std::string_view all_categories_label(ItemKind kind) {
  switch (kind) {
    case ItemKind::Live: return "All channels";
    case ItemKind::Movie: return "All movies";
    case ItemKind::Series: return "All series";
  }
  return "All channels";
}

// Applies a pending scroll request of the view at once.
bool begin_scroll_area(const char* id, ImVec2 size, std::optional<float>& request, std::optional<float>& applying) {
  // The request is set before BeginChild so it takes effect this frame; -1 leaves the horizontal
  // scroll alone. It moves into applying so that finish_scroll_request can check it once the
  // contents are drawn.
  if (request) {
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, *request));
    applying = request;
    request.reset();
  }
  return ImGui::BeginChild(id, size);
}

// A request that the last drawing's content height cut short (a longer list
// than before) is applied again next frame, now that the area holds `content_height`.
void finish_scroll_request(std::optional<float> applying, float content_height, Intents& intents) {
  if (!applying) return;
  // For example, a request of 5000 with 3000 of content in a 600-high area becomes 2400; if the
  // scroll is not there yet, it is set and another frame is asked for.
  const float wanted = std::clamp(*applying, 0.0f, std::max(content_height - ImGui::GetWindowHeight(), 0.0f));
  if (ImGui::GetScrollY() != wanted) {
    ImGui::SetScrollY(wanted);
    // A zero delay asks for the next frame at once, so the correction shows without waiting for
    // input.
    intents.push(ask::FrameWithin{std::chrono::milliseconds(0)});
  }
}

// A list that grew shorter (a smaller window, a header that wraps) keeps the chosen row in view if it was.
void keep_chosen_row_in_view(const SectionViewState& view, const std::vector<ItemIndex>& list, Intents& intents) {
  const float height = ImGui::GetWindowHeight();
  // Acts only when a row is chosen, a viewport from an earlier frame is known, and the area is now
  // shorter than it was.
  if (!view.selected || view.list_viewport <= 0.0f || height >= view.list_viewport) return;
  const auto found = std::find(list.begin(), list.end(), *view.selected);
  if (found == list.end()) return;
  const std::optional<float> offset = offset_keeping_row(static_cast<size_t>(found - list.begin()),
                                                         ImGui::GetScrollY(), view.list_viewport, height);
  // No offset means the scroll stays where it is.
  if (!offset) return;
  ImGui::SetScrollY(*offset);
  intents.push(ask::FrameWithin{std::chrono::milliseconds(0)});
}

// For end-to-end tests; the report writes it when it changes.
void report_categories(ItemKind kind, size_t rows) {
  // Reports the number of visible category rows, which excludes the "all" row.
  if (!test_report::active()) return;
  test_report::state("categories " + std::string(kind_display_name(kind)), std::to_string(rows));
}


// Returns the click even for rows the toolkit reports as not visible; only the drawing is skipped
// for them.
bool category_row(std::string_view label_text, uint64_t count, bool selected, float width) {
  const Interaction row = clickable_area("category", ImVec2(width, kCategoryRowHeight));
  if (!row.visible) return row.clicked;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  ImU32 colour = palette::TEXT_MUTED;
  if (selected) {
    painter->AddRectFilled(row.min, row.max, palette::ACCENT_TINT, 8.0f);
    colour = palette::TEXT;
  } else if (row.hovered) {
    painter->AddRectFilled(row.min, row.max, palette::SURFACE, 8.0f);
    colour = palette::TEXT_SOFT;
  }
  const float middle = row.centre().y;
  // 64 pixels on the right are left for the count, so a long name is cut before it reaches the
  // number.
  const float name_width = width - 64.0f;
  const TextBlock name = text_label(label_text, 13.5f, colour, name_width, row_limit::kLine);
  paint_text_block(painter, name, ImVec2(row.min.x + 10.0f, middle - name.extent.y / 2.0f));
  paint_text(painter, ImVec2(row.max.x - 10.0f, middle), Anchor::RightCentre, format_count(count), 12.0f,
             palette::TEXT_DIM);
  // A name cut short shows whole under the pointer.
  if (row.hovered && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip) &&
      text_size(label_text, 13.5f).x > name_width)
    tooltip(label_text);
  return row.clicked;
}

void categories_panel(const App& app, const Section& section, ItemKind kind, float width, float height,
                      Intents& intents) {
  const SectionViewState& view = app.section_view(kind);
  const float top = ImGui::GetCursorPosY();
  // The filter field appears only when there are more groups than kCategoryFilterThreshold;
  // smaller lists show every category.
  if (section.groups.size() > kCategoryFilterThreshold) {
    StyleVars vars;
    vars.set(ImGuiStyleVar_FramePadding, ImVec2(10.0f, 6.0f));
    StyleColors colours;
    colours.set(ImGuiCol_TextDisabled, palette::TEXT_DIM);
    push_font(FontFace::Regular, 13.5f);
    ImGui::SetNextItemWidth(width);
    // A copy is edited, and a change is sent as an intent; the view state is not changed here.
    std::string filter = view.category_filter;
    if (text_input("##category-filter", filter, ImGuiInputTextFlags_EscapeClearsAll, "Filter categories"))
      intents.push(ask::FilterCategories{kind, std::move(filter)});
    mark_item("category-filter");
    pop_font();
    colours.pop();
    vars.pop();
    // 4 px below the field, in place of the item spacing.
    gap(4.0f - ImGui::GetStyle().ItemSpacing.y);
  }
  const std::vector<size_t>& groups = app.visible_group_indices(kind, section, view.category_filter);
  report_categories(kind, groups.size());

  // The outer optional is empty when nothing was clicked; an empty inner value stands for the
  // "all" row.
  std::optional<std::optional<std::string>> clicked;
  const float rows_height = std::max(height - (ImGui::GetCursorPosY() - top), 1.0f);
  if (ImGui::BeginChild("category-rows", ImVec2(width, rows_height))) {
    StyleVars spacing;
    spacing.set(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, kCategoryRowGap));
    const float row_width = ImGui::GetContentRegionAvail().x;
    ImGuiListClipper clipper;
    // One row more than there are groups: row 0 is the "all" row, and row n shows groups[n - 1].
    clipper.Begin(static_cast<int>(groups.size() + 1), kCategoryRowHeight + kCategoryRowGap);
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        ImGui::PushID(row);
        if (row == 0) {
          // The "all" row is selected whenever no category is chosen.
          if (category_row(all_categories_label(kind), section.items.size(), !view.category, row_width))
            clicked = std::optional<std::string>();
          mark_item("category-all");
        } else {
          const size_t group = groups[static_cast<size_t>(row - 1)];
          const std::string& name = section.groups[group];
          if (category_row(name, group_count(section, group), view.category && *view.category == name, row_width))
            clicked = name;
          // Numbered by group index, not row, so a category keeps its test name when the filter
          // hides others.
          mark_numbered("category-", group);
        }
        ImGui::PopID();
      }
    }
    spacing.pop();
  }
  ImGui::EndChild();

  // The intent is pushed after EndChild, so the click acts once, outside the list's drawing.
  if (clicked) intents.push(ask::ShowCategory{kind, std::move(*clicked)});
}


// The name takes what room the count leaves and wraps rather than being cut
// (a narrow window's category panel cuts long names); one still cut shows
// whole under the pointer.
void items_header(const std::optional<std::string>& category, ItemKind kind, size_t count) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::string counted = format_count(count);
  const float count_width = text_size(counted, kBodySize).x;
  const std::string_view name = category ? std::string_view(*category) : all_categories_label(kind);
  // The title may wrap into the width left after the count and a 10-pixel gap.
  const TextBlock title = text_label(name, 17.0f, palette::TEXT, width - count_width - 10.0f, row_limit::kTitle);
  const float height = std::max(title.extent.y, 24.0f);
  ImGui::Dummy(ImVec2(width, height));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const float top = at.y + (height - title.extent.y) / 2.0f;
  paint_text_block(painter, title, ImVec2(at.x, top));
  // The count follows the end of the last title row and is centred on it. With two rows at size
  // 17, it sits 17 × 1.5 = 25.5 below the top.
  const int last = title.row_count - 1;
  const float last_end = title.rows[static_cast<size_t>(last)].x + text_row_width(title, last);
  paint_text(painter, ImVec2(at.x + last_end + 10.0f, top + title.size * (static_cast<float>(last) + 0.5f)),
             Anchor::LeftCentre, counted, kBodySize, palette::TEXT_DIM);
  // The tooltip appears only when the title used every allowed row and a layout with one more row
  // would need more, which means the text was cut.
  if (title.row_count == row_limit::kTitle && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip) &&
      text_label(name, 17.0f, palette::TEXT, width - count_width - 10.0f, row_limit::kTitle + 1).row_count >
          row_limit::kTitle)
    tooltip(name);
}

void channel_list(const App& app, ImageLoader& images, const Section& section, const std::vector<ItemIndex>& list,
                  bool search_typed, Intents& intents) {
  const SectionViewState& view = app.section_view(ItemKind::Live);
  // The group name is shown under each channel when all channels are listed or a search spans
  // several groups.
  const bool two_lines = !view.category || search_typed;
  const FavoriteKeys& favourites = app.favorite_keys();
  std::optional<std::pair<ItemIndex, ItemAction>> result;
  std::optional<float> applying;
  if (begin_scroll_area("channel-list", ImVec2(0.0f, 0.0f), view.scroll_request, applying)) {
    StyleVars spacing;
    // A row is 56 high; vertical spacing fills the rest, so every row advances exactly
    // kChannelRowPitch, the pitch the clipper assumes.
    spacing.set(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, kChannelRowPitch - 56.0f));
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(list.size()), kChannelRowPitch);
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const ItemIndex index = list[static_cast<size_t>(row)];
        const Item& item = section.items[index];
        ImGui::PushID(static_cast<int>(index));
        const ItemAction action =
            item_row(images, item,
                     {.selected = view.selected == index,
                      .favorite = favourites.contains(item.key()),
                      .lines = two_lines ? RowLines::NameAndGroup : RowLines::NameOnly});
        mark_numbered("channel-", static_cast<size_t>(row));
        ImGui::PopID();
        // If several rows report an action in one frame, the last one wins.
        if (action != ItemAction::None) result = std::make_pair(index, action);
      }
    }
    spacing.pop();
    room_under_page_cover();
    finish_scroll_request(applying, static_cast<float>(list.size()) * kChannelRowPitch, intents);
    // The chosen row is kept in view only when no scroll request is being applied, so the two
    // never fight over the offset.
    if (!applying) keep_chosen_row_in_view(view, list, intents);
    // Saved for the next frame, where keep_chosen_row_in_view compares the new height with this
    // viewport.
    view.list_offset = ImGui::GetScrollY();
    view.list_viewport = ImGui::GetWindowHeight();
    mark_rect("channel-list", ImGui::GetWindowPos(),
              ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(), ImGui::GetWindowPos().y + ImGui::GetWindowHeight()));
    if (test_report::active())
      test_report::state("channel-list-offset", std::to_string(static_cast<int>(view.list_offset)));
  }
  ImGui::EndChild();

  if (!result) return;
  const auto [index, action] = *result;
  intents.push(ask::OnItem{section.items[index], action, SelectShows::InPlace});
  // Choosing or playing a channel also selects it, besides the general item intent.
  if (action == ItemAction::Select || action == ItemAction::Play) intents.push(ask::SelectChannel{index});
}

void card_context_menu(const Item& item, ItemIndex index, bool favourite, std::optional<ItemIndex>& clicked_card,
                       std::optional<std::pair<ItemIndex, ItemAction>>& menu_result) {
  if (!begin_menu_popup("card-menu")) return;
  // Items without a URL get no Play or Copy link entries, only Details and the favourite toggle.
  const bool playable = !item.url().empty();
  if (playable && ImGui::MenuItem("▶  Play"_ui.data())) menu_result = std::make_pair(index, ItemAction::Play);
  if (playable) mark_item("menu-play");
  if (ImGui::MenuItem("ℹ  Details"_ui.data())) clicked_card = index;
  mark_item("menu-details");
  if (ImGui::MenuItem((favourite ? "☆  Remove from favorites"_ui : "★  Add to favorites"_ui).data()))
    menu_result = std::make_pair(index, ItemAction::ToggleFavorite);
  mark_item("menu-favorite");
  if (playable && ImGui::MenuItem("📋  Copy link"_ui.data())) menu_result = std::make_pair(index, ItemAction::CopyLink);
  if (playable) mark_item("menu-copy");
  end_menu_popup();
}

void poster_grid(const App& app, ImageLoader& images, const Section& section, ItemKind kind,
                 const std::vector<ItemIndex>& list, Intents& intents) {
  const SectionViewState& view = app.section_view(kind);
  const FavoriteKeys& favourites = app.favorite_keys();
  std::optional<ItemIndex> clicked_card;
  std::optional<std::pair<ItemIndex, ItemAction>> menu_result;
  std::optional<float> applying;
  if (begin_scroll_area("poster-grid", ImVec2(0.0f, 0.0f), view.scroll_request, applying)) {
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const float scrollbar = ImGui::GetStyle().ScrollbarSize;
    // The scrollbar's width is added back when it shows, so its appearing does not change the
    // column count by itself.
    const float full_width = available.x + (ImGui::GetCurrentWindow()->ScrollbarY ? scrollbar : 0.0f) - 4.0f;
    const GridMetrics grid =
        grid_metrics(grid_layout_width(full_width, available.y, list.size(), scrollbar), list.size());
    StyleVars spacing;
    spacing.set(ImGuiStyleVar_ItemSpacing, ImVec2(kGridGap, kGridGap));
    ImGuiListClipper clipper;
    // The clipper walks grid rows, each a card height plus the gap.
    clipper.Begin(static_cast<int>(grid.rows), grid.card_height + kGridGap);
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const size_t first = static_cast<size_t>(row) * grid.columns;
        // The last grid row may be partly filled, so it stops at the end of the list.
        const size_t last = std::min(first + grid.columns, list.size());
        for (size_t position = first; position < last; ++position) {
          if (position > first) ImGui::SameLine(0.0f, kGridGap);
          const ItemIndex index = list[position];
          const Item& item = section.items[index];
          const bool favourite = favourites.contains(item.key());
          ImGui::PushID(static_cast<int>(index));
          const Interaction card = item_card(images, item, grid.card_width, favourite);
          mark_numbered("card-", position);
          if (card.clicked) clicked_card = index;
          // The popup is opened inside the card's ID scope, where card_context_menu looks for it.
          if (card.secondary_clicked) ImGui::OpenPopup("card-menu");
          card_context_menu(item, index, favourite, clicked_card, menu_result);
          ImGui::PopID();
        }
        // Every grid row is exactly one card height, whatever the card drew.
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(ImVec2(0.0f, grid.card_height));
      }
    }
    spacing.pop();
    room_under_page_cover();
    finish_scroll_request(applying, static_cast<float>(grid.rows) * (grid.card_height + kGridGap), intents);
  }
  ImGui::EndChild();

  if (clicked_card) intents.push(ask::ShowDetails{section.items[*clicked_card]});
  // A menu choice is sent without SelectShows, unlike a row action in the channel list.
  if (menu_result) intents.push(ask::OnItem{section.items[menu_result->first], menu_result->second});
}

void items_view(const App& app, ImageLoader& images, const Catalog& catalog, ItemKind kind, Intents& intents) {
  const Section& section = catalog.section(kind);
  const ItemList list = app.section_items(catalog, kind, CategoryScope::Chosen);
  const std::optional<std::string> category = app.section_view(kind).category;
  const std::string search(trim_unicode(app.search));

  items_header(category, kind, list->size());
  if (!search.empty())
    wrapped_text("Matching " + in_quotes(search), 13.0f, palette::TEXT_MUTED, ImGui::GetContentRegionAvail().x,
                 row_limit::kLine);
  gap(6.0f);

  // The empty message names the search; with a category chosen, it suggests going back to "All".
  if (list->empty()) {
    empty_state("🔍"_ui, "No " + std::string(kind_display_name_lower(kind)) + " match " + in_quotes(search),
                category ? "Try " + in_quotes("All") + " in the category list, or a different search."
                         : "Try a different search.");
    return;
  }
  if (kind == ItemKind::Live) {
    channel_list(app, images, section, *list, !search.empty(), intents);
  } else {
    poster_grid(app, images, section, kind, *list, intents);
  }
}

}  // namespace

void browse_page(const App& app, ImageLoader& images, const Catalog& catalog, ItemKind kind, Intents& intents) {
  const Section& section = catalog.section(kind);
  // A section with no items at all gets a page-wide message instead of the three columns.
  if (section.items.empty()) {
    empty_state(kind_icon(kind), "No " + std::string(kind_display_name_lower(kind)) + " in this playlist",
                "Your provider didn't include any. Try another playlist.");
    return;
  }
  const ImVec2 available = ImGui::GetContentRegionAvail();
  // The side panels are 8 pixels shorter than the area; the middle column uses the full height.
  const float height = std::max(available.y - 8.0f, 1.0f);
  const BrowseColumns columns = browse_columns(available.x, kind);
  constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

  // The side panels are borderless: no margins of their own. The central
  // area's margins are taken when it begins, so its menus and tooltips keep
  // the theme's.
  ImGui::PushID(static_cast<int>(kind));
  StyleColors panels;
  panels.set(ImGuiCol_ChildBg, palette::BG);
  if (ImGui::BeginChild("cats", ImVec2(columns.categories, height), ImGuiChildFlags_None, kFixed))
    categories_panel(app, section, kind, columns.categories - 14.0f, height, intents);
  ImGui::EndChild();

  ImGui::SameLine(0.0f, 0.0f);
  StyleVars margins;
  // The padding is popped right after BeginChild, so only this child window takes it; its popups
  // and tooltips keep the theme's.
  margins.set(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 0.0f));
  const bool items_open =
      ImGui::BeginChild("items", ImVec2(columns.middle, available.y), ImGuiChildFlags_AlwaysUseWindowPadding, kFixed);
  margins.pop();
  if (items_open) items_view(app, images, catalog, kind, intents);
  ImGui::EndChild();

  if (kind == ItemKind::Live) {
    ImGui::SameLine(0.0f, 0.0f);
    // The channel panel appears only on the Live TV page, as a third column.
    if (ImGui::BeginChild("channel-panel", ImVec2(columns.channel_panel, height), ImGuiChildFlags_None, kFixed)) {
      ImGui::Indent(14.0f);
      channel_panel(app, images, catalog, intents);
      ImGui::Unindent(14.0f);
    }
    ImGui::EndChild();
  }
  panels.pop();
  ImGui::PopID();
}

}  // namespace kerno
