#pragma once
// The rules of the browse pages that need no window: keeping a browse state
// in step with a new catalogue, the keyboard on the channel list, where
// "show in Live TV" scrolls to, the poster grid's measures, category counts
// and the short TV guide as the channel panel shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_types.hpp"
#include "catalog/search.hpp"
#include "model/records.hpp"
#include "xtream/details.hpp"

namespace kerno {

// Rows of the channel list are 56 px high and 2 px apart.
inline constexpr float kChannelRowPitch = 58.0f;
// Where "show in Live TV" puts the channel's row: this far below the list's top.
inline constexpr float kShownRowFromTop = 120.0f;
// More categories than this bring the category filter field.
inline constexpr size_t kCategoryFilterThreshold = 8;

// Selects the item at `index` of the section, remembering its key too.
void select_item(SectionViewState& view, const Section& section, size_t index);

// After a refresh of the same playlist: a category the section no longer has
// becomes "all"; the selection follows its item's key to the item's new
// place, or is cleared when the item is gone (or, without a key, when the
// index is past the end).
void reconcile_section_view(SectionViewState& view, const Section& section);

// What Up, Down and Enter did to the channel list.
struct ListKeyOutcome {
  std::optional<ItemIndex> play;      // Enter on the selected channel
  std::optional<ItemIndex> moved_to;  // the newly selected channel
};
// The keyboard rule of the channel list `list` (indices into `section`):
// Enter plays the selected channel when the list shows it; Up and Down move
// within the list without wrapping (to the first row when the selection is
// not in the list) and ask the list to scroll the row into view.
ListKeyOutcome apply_list_keys(SectionViewState& view, const Section& section, const std::vector<ItemIndex>& list,
                               bool up, bool down, bool enter);

// Asks the channel list to scroll just enough that the row at list position
// `position` shows whole (judged by where the list was last drawn).
void scroll_row_into_view(SectionViewState& view, size_t position);

// The scroll offset that brings list position `position` 120 px below the top.
float shown_row_offset(size_t position);

// The number of items of group `group`; 0 when the cache holds no count for it.
uint64_t group_count(const Section& section, size_t group);
// The groups the category list shows for `filter`: all of them while the
// section is too small for the filter field (the field is not there to undo it).
std::vector<size_t> visible_group_indices(const Section& section, const std::string& filter);

// The poster grid for a grid `width` px wide (the available width less 4).
struct GridMetrics {
  size_t columns = 1;
  float card_width = 1.0f;
  float card_height = 49.5f;
  size_t rows = 0;
};
inline constexpr float kGridGap = 18.0f;
GridMetrics grid_metrics(float width, size_t count);
// The width the grid lays its cards out in, from the width it has without a
// scroll bar (`full_width`), the height it shows and the width a scroll bar
// takes. It must not depend on whether the last frame showed a scroll bar: a
// grid just too tall at full width and short enough one bar narrower would
// flip between the two layouts on every frame.
float grid_layout_width(float full_width, float visible_height, size_t count, float scrollbar_width);

// The short TV guide as the channel panel shows it at `now` (UTC seconds).
struct GuideLater {
  std::string clock;  // start, local "%H:%M"
  std::string title;
};
struct GuideListing {
  bool on_now = false;  // the first entry has started
  std::string times;    // "{start} – {stop}"
  std::string title;
  std::string description;
  float progress = 0.0f;     // 0 to 1, on now only
  int64_t minutes_left = 0;  // at least 1, on now only
  std::vector<GuideLater> later;  // entries 2 to 6
};
// `entries` must not be empty.
GuideListing guide_listing(const std::vector<EpgEntry>& entries, int64_t now);
std::string minutes_left_text(int64_t minutes);

// The title of the entry on air at `now` (start inclusive, stop exclusive).
std::optional<std::string> on_air_title(const std::vector<EpgEntry>& entries, int64_t now);

}  // namespace kerno
