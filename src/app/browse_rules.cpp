/*
 * Keeps each browse section's selection, category and scroll fitted to the list on screen, and
 * works out the column widths, grid sizes and programme-guide listing the browse screen draws. A
 * selection is held both as an index into the section and as that item's key, so it should be set
 * through select_item. reconcile_section_view re-finds the key after a catalogue refresh, and
 * fit_view_to_list reacts once to each new list key. Key moves go through apply_list_keys, which
 * leaves a scroll request for the list to take when it is next drawn. The layout and guide
 * functions depend only on their arguments and the layout constants.
 */
#include "app/browse_rules.hpp"

#include <algorithm>
#include <cmath>

#include "display/display.hpp"
#include "text/text.hpp"

namespace kerno {

// The key is stored only for an index inside the section. An out-of-range index keeps the index
// but drops the key, so a later reconcile clears it if it is still out of range.
void select_item(SectionViewState& view, const Section& section, size_t index) {
  view.selected = index;
  if (index < section.items.size()) {
    view.selected_key = std::string(section.items[index].key());
  } else {
    view.selected_key.reset();
  }
}

// A category no longer among the section's groups falls back to all categories. With a key, the
// selection follows its item to that item's new index, or is cleared when the key is gone. Without
// a key, only an out-of-range index is dropped.
void reconcile_section_view(SectionViewState& view, const Section& section) {
  if (view.category &&
      std::find(section.groups.begin(), section.groups.end(), *view.category) == section.groups.end()) {
    view.category.reset();
  }
  if (!view.selected) return;
  const size_t index = *view.selected;
  if (!view.selected_key) {
    if (index >= section.items.size()) view.selected.reset();
    return;
  }
  // The item has not moved, so the linear search is skipped.
  if (index < section.items.size() && section.items[index].key() == *view.selected_key) return;
  const auto found = std::find_if(section.items.begin(), section.items.end(),
                                  [&](const Item& item) { return item.key() == *view.selected_key; });
  if (found == section.items.end()) {
    view.selected.reset();
    view.selected_key.reset();
    return;
  }
  view.selected = static_cast<size_t>(found - section.items.begin());
}

// Works on positions in the shown list, not section indices. Enter plays only an item that is both
// selected and shown. With no shown selection, Up or Down picks the first row. Example: list {7,
// 3, 9} with 3 selected is position 1. Down selects 9 and Up selects 7. Up again at position 0
// stays on 7.
ListKeyOutcome apply_list_keys(SectionViewState& view, const Section& section, const std::vector<ItemIndex>& list,
                               bool up, bool down, bool enter) {
  ListKeyOutcome outcome;
  if (list.empty() || !(up || down || enter)) return outcome;

  std::optional<size_t> position;
  if (view.selected) {
    const auto found = std::find(list.begin(), list.end(), *view.selected);
    if (found != list.end()) position = static_cast<size_t>(found - list.begin());
  }

  size_t next = 0;
  if (position) {
    if (enter) {
      outcome.play = list[*position];
      return outcome;
    }
    // Clamped at both ends, with no wrapping.
    next = up ? (*position == 0 ? 0 : *position - 1) : std::min(*position + 1, list.size() - 1);
  } else if (!up && !down) {
    return outcome;
  }

  select_item(view, section, list[next]);
  outcome.moved_to = list[next];
  // Passes the row in the shown list, which is what the scroll offsets measure.
  scroll_row_into_view(view, next);
  return outcome;
}

// Uses the offset and height recorded at the last draw. A row above the view is scrolled to the
// top edge, and one below it is scrolled so its bottom meets the bottom edge. A fully visible row
// leaves any pending request alone.
void scroll_row_into_view(SectionViewState& view, size_t position) {
  const float y = static_cast<float>(position) * kChannelRowPitch;
  if (view.list_offset > y) {
    view.scroll_request = y;
  } else if (y + kChannelRowPitch > view.list_offset + view.list_viewport) {
    view.scroll_request = y + kChannelRowPitch - view.list_viewport;
  }
}

namespace {

std::optional<size_t> position_in(const std::vector<ItemIndex>& list, std::optional<size_t> index) {
  if (!index) return std::nullopt;
  const auto found = std::find(list.begin(), list.end(), *index);
  if (found == list.end()) return std::nullopt;
  return static_cast<size_t>(found - list.begin());
}

void choose_first(SectionViewState& view, const Section& section, const std::vector<ItemIndex>& list) {
  if (list.empty()) {
    view.selected.reset();
    view.selected_key.reset();
  } else {
    select_item(view, section, list.front());
  }
}

}  // namespace

// Acts once per new key. A new non-empty search scrolls to the top and, for live channels, selects
// the first match. Otherwise only live channels refit their choice: a selected item still in the
// list stays, centred near the top if the search changed, and one not in it gives way to the first
// item.
void fit_view_to_list(SectionViewState& view, const Section& section, const ItemListKey& key,
                      const std::vector<ItemIndex>& list) {
  if (view.fitted_to == key) return;
  // On the first fit, the search counts as changed only when a query is already typed.
  const bool search_changed = view.fitted_to ? view.fitted_to->query != key.query : !key.query.empty();
  view.fitted_to = key;
  if (search_changed && !key.query.empty()) {
    view.scroll_request = 0.0f;
    if (key.kind == ItemKind::Live) choose_first(view, section, list);
    return;
  }
  if (key.kind != ItemKind::Live || !view.selected) {
    if (search_changed) view.scroll_request = 0.0f;
    return;
  }
  if (const std::optional<size_t> position = position_in(list, view.selected)) {
    if (search_changed) view.scroll_request = shown_row_offset(*position);
    return;
  }
  choose_first(view, section, list);
  if (search_changed) view.scroll_request = 0.0f;
}

// For a view shrinking from before_height to height: a row fully shown before that would now fall
// below the bottom gets an offset bringing its bottom to the new bottom edge. A row not shown
// before, or one still fitting, gets none.
std::optional<float> offset_keeping_row(size_t position, float offset, float before_height, float height) {
  const float top = static_cast<float>(position) * kChannelRowPitch;
  const float bottom = top + kChannelRowPitch;
  const bool shown_before = top >= offset && bottom <= offset + before_height;
  if (!shown_before || height <= 0.0f) return std::nullopt;
  if (bottom > offset + height) return std::max(bottom - height, 0.0f);
  return std::nullopt;
}

// Puts the row kShownRowFromTop below the top, clamped at 0 for the first rows.
float shown_row_offset(size_t position) {
  return std::max(kChannelRowPitch * static_cast<float>(position) - kShownRowFromTop, 0.0f);
}

const ChannelRowLayout& channel_row_layout(float row_width) {
  return row_width < kFullRowWidth ? kCompactRow : kFullRow;
}

// For films and series only the category panel narrows, down to its minimum, so the grid can hold
// kGridLeastColumns cards of least width.
BrowseColumns browse_columns(float available, ItemKind kind) {
  BrowseColumns columns;
  if (kind != ItemKind::Live) {
    const float least = static_cast<float>(kGridLeastColumns);
    const float wanted = least * kGridMinCard + (least - 1.0f) * kGridGap + kGridFrame;
    const float lacking = std::max(wanted - (available - columns.categories), 0.0f);
    columns.categories -= std::min(lacking, kCategoryPanelWidth - kCategoryPanelMinWidth);
    columns.middle = std::max(available - columns.categories, 1.0f);
    return columns;
  }
  columns.channel_panel = kChannelPanelWidth;
  const float wanted = kFullRowWidth + kChannelListFrame;
  // What the list lacks, taken from both panels alike; what one cannot give
  // (at its minimum) the other gives, while it can.
  float lacking = std::max(wanted - (available - columns.categories - columns.channel_panel), 0.0f);
  // Example: 100 lacking, with the categories able to give 30 and the panel 80. The categories
  // give 30 and the panel 50. The remaining 20 then comes from the panel, since the categories are
  // at their minimum.
  const float share = lacking / 2.0f;
  const float from_categories = std::min(share, kCategoryPanelWidth - kCategoryPanelMinWidth);
  const float from_panel = std::min(share, kChannelPanelWidth - kChannelPanelMinWidth);
  columns.categories -= from_categories;
  columns.channel_panel -= from_panel;
  lacking -= from_categories + from_panel;
  const float more_from_categories = std::min(lacking, columns.categories - kCategoryPanelMinWidth);
  columns.categories -= more_from_categories;
  lacking -= more_from_categories;
  columns.channel_panel -= std::min(lacking, columns.channel_panel - kChannelPanelMinWidth);
  columns.middle = std::max(available - columns.categories - columns.channel_panel, 1.0f);
  return columns;
}

uint64_t group_count(const Section& section, size_t group) {
  // A group beyond the counts vector counts as 0.
  return group < section.counts.size() ? section.counts[group] : 0;
}

std::vector<size_t> visible_group_indices(const Section& section, const std::string& filter) {
  // The stored filter is used only while the filter field is shown. Otherwise an empty query is
  // passed, so a leftover filter has no effect.
  const bool field_shown = section.groups.size() > kCategoryFilterThreshold;
  return matching_group_indices(section.groups, field_shown ? prepare_query(filter) : std::string());
}

GridMetrics grid_metrics(float width, size_t count) {
  GridMetrics grid;
  if (!std::isfinite(width)) width = 0.0f;
  // n cards need n × card + (n − 1) × gap, so adding one gap to both sides gives the count that
  // fits. A non-finite width counts as 0.
  const double fitting = std::floor((static_cast<double>(width) + kGridGap) / (kGridMinCard + kGridGap));
  // At least one column, and at most 1000.
  grid.columns = fitting >= 1.0 ? static_cast<size_t>(std::min(fitting, 1000.0)) : 1;
  const float columns = static_cast<float>(grid.columns);
  const float card = std::min((width - (columns - 1.0f) * kGridGap) / columns, kGridMaxCard);
  // A window narrower than a card still gets a card a pixel wide, never a
  // negative or empty one.
  grid.card_width = std::max(card, 1.0f);
  grid.card_height = 1.5f * grid.card_width + 48.0f;
  // Rounds up: 7 items in 3 columns make 3 rows.
  grid.rows = (count + grid.columns - 1) / grid.columns;
  return grid;
}

// Measures the grid at full width. If its rows overflow the visible height, a scrollbar takes its
// width, so the grid is laid out in what remains.
float grid_layout_width(float full_width, float visible_height, size_t count, float scrollbar_width) {
  const GridMetrics wide = grid_metrics(full_width, count);
  const float content_height = static_cast<float>(wide.rows) * (wide.card_height + kGridGap);
  return content_height > visible_height ? full_width - scrollbar_width : full_width;
}

namespace {

// a − b without overflow, clamped to the 64-bit range.
int64_t difference(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_sub_overflow(a, b, &result)) return a > b ? INT64_MAX : INT64_MIN;
  return result;
}

}  // namespace

// Matches the first entry whose half-open span [start, stop) holds now. The pointer refers into
// entries.
const EpgEntry* on_air_entry(const std::vector<EpgEntry>& entries, int64_t now) {
  for (const EpgEntry& entry : entries) {
    if (entry.start <= now && now < entry.stop) return &entry;
  }
  return nullptr;
}

// Shows the programme on air, else the first entry in vector order starting after now, or nothing
// when neither exists. changes_at is when the listing goes stale: the current programme's end, or
// the upcoming one's start.
std::optional<GuideListing> guide_listing(const std::vector<EpgEntry>& entries, int64_t now) {
  const EpgEntry* shown = on_air_entry(entries, now);
  if (!shown) {
    const auto next =
        std::find_if(entries.begin(), entries.end(), [&](const EpgEntry& entry) { return entry.start > now; });
    if (next == entries.end()) return std::nullopt;
    shown = &*next;
  }
  GuideListing listing;
  listing.on_now = shown->start <= now;
  listing.times = format_clock(shown->start) + " \xE2\x80\x93 " + format_clock(shown->stop);
  listing.title = shown->title;
  listing.description = shown->description;
  if (listing.on_now) {
    // Far from zero two different times can be the same double.
    const double length = std::max(static_cast<double>(shown->stop) - static_cast<double>(shown->start), 1.0);
    const double done = (static_cast<double>(now) - static_cast<double>(shown->start)) / length;
    listing.progress = static_cast<float>(std::clamp(done, 0.0, 1.0));
    // Integer division rounds down, with a floor of 1: 30 seconds left reads as 1 min.
    listing.minutes_left = std::max<int64_t>(difference(shown->stop, now) / 60, 1);
    listing.changes_at = shown->stop;
  } else {
    listing.changes_at = shown->start;
  }
  // shown points into entries, so its distance from data() is its index. Up to five entries that
  // follow it in the vector are listed as later.
  const size_t first_later = static_cast<size_t>(shown - entries.data()) + 1;
  for (size_t i = first_later; i < entries.size() && i < first_later + 5; ++i) {
    listing.later.push_back(GuideLater{format_clock(entries[i].start), entries[i].title});
  }
  return listing;
}

std::string minutes_left_text(int64_t minutes) { return std::to_string(minutes) + " min left"; }

}  // namespace kerno
