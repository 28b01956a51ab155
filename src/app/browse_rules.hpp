#pragma once
// The browse pages' rules that need no window. Measures are in px.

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
inline constexpr size_t kCategoryFilterThreshold = 8;

// Offsets from the row's left edge and back from its right edge. Under
// kFullRowWidth the compact row still shows the number, the logo and 20
// characters of the name (kRowNameRoom).
struct ChannelRowLayout {
  float number_right;  // the number ends here
  float logo_left, logo_right, logo_top, logo_bottom;
  float name_left;
  float name_end;  // from the right edge
  float star_centre;  // from the right edge
  float name_width(float row_width) const { return row_width - name_left - name_end; }
};
inline constexpr ChannelRowLayout kFullRow{40.0f, 52.0f, 122.0f, 8.0f, 48.0f, 136.0f, 50.0f, 24.0f};
inline constexpr ChannelRowLayout kCompactRow{30.0f, 36.0f, 76.0f, 13.0f, 43.0f, 84.0f, 28.0f, 15.0f};
// 20 characters of a channel's name at 14.5 pt ("Discovery Science HD" takes 124 px).
inline constexpr float kRowNameRoom = 130.0f;
inline constexpr float kFullRowWidth = kFullRow.name_left + kFullRow.name_end + kRowNameRoom;
const ChannelRowLayout& channel_row_layout(float row_width);

// On a narrow window the category and channel panels give up width alike,
// down to their minimums, before the channel list narrows to compact rows (at
// the smallest window, 960 px, it has just the room they need). On Movies and
// Series the category panel gives way while the grid lacks three columns.
inline constexpr float kCategoryPanelWidth = 250.0f;
inline constexpr float kCategoryPanelMinWidth = 160.0f;
inline constexpr float kChannelPanelWidth = 340.0f;
inline constexpr float kChannelPanelMinWidth = 250.0f;
// The channel list's margins (6 px each side) and scroll bar (8 px) around its rows.
inline constexpr float kChannelListFrame = 20.0f;
// The poster grid's margins (6 px each side), the 4 px it leaves and its scroll bar (8 px).
inline constexpr float kGridFrame = 24.0f;
inline constexpr size_t kGridLeastColumns = 3;
struct BrowseColumns {
  float categories = kCategoryPanelWidth;
  float channel_panel = 0.0f;  // none but on Live TV
  float middle = 1.0f;
};
BrowseColumns browse_columns(float available, ItemKind kind);

void select_item(SectionViewState& view, const Section& section, size_t index);

// After a refresh of the same playlist: a category gone becomes "all"; the
// selection follows its item's key, or is cleared when the item is gone.
void reconcile_section_view(SectionViewState& view, const Section& section);

struct ListKeyOutcome {
  std::optional<ItemIndex> play;      // Enter on the selected channel
  std::optional<ItemIndex> moved_to;  // the newly selected channel
};
// `list` holds indices into `section`. Enter plays the selection when the list
// shows it; Up and Down move without wrapping (to the first row when the
// selection is not in the list) and ask the list to scroll the row into view.
ListKeyOutcome apply_list_keys(SectionViewState& view, const Section& section, const std::vector<ItemIndex>& list,
                               bool up, bool down, bool enter);

// Judged by where the list was last drawn.
void scroll_row_into_view(SectionViewState& view, size_t position);

// Once for each list a section shows (`key`: its category, search and catalogue; `list`: its rows), the choice and
// the scroll follow it: a new or changed search shows the list from the top with its first match chosen (none
// chosen while nothing matches); a cleared search shows the chosen channel; a list without the chosen channel
// (another category, a refresh) chooses its first. Only Live TV has a choice; the grids only scroll (their `list`
// is not read).
void fit_view_to_list(SectionViewState& view, const Section& section, const ItemListKey& key,
                      const std::vector<ItemIndex>& list);

// A list whose visible height changed from `before_height` to `height` at scroll offset `offset`: the offset that
// keeps the row at `position` in view when it was wholly in view before, else none (nothing to change).
std::optional<float> offset_keeping_row(size_t position, float offset, float before_height, float height);

float shown_row_offset(size_t position);

// 0 when the cache holds no count for it.
uint64_t group_count(const Section& section, size_t group);
// All groups while the section is too small for the filter field (the field
// is not there to undo it).
std::vector<size_t> visible_group_indices(const Section& section, const std::string& filter);

// `width` is the available width less 4: as many columns as cards of at
// least kGridMinCard fit, sharing the width up to kGridMaxCard each.
struct GridMetrics {
  size_t columns = 1;
  float card_width = 1.0f;
  float card_height = 49.5f;
  size_t rows = 0;
};
inline constexpr float kGridGap = 18.0f;
inline constexpr float kGridMinCard = 150.0f;
inline constexpr float kGridMaxCard = 210.0f;
GridMetrics grid_metrics(float width, size_t count);
// It must not depend on whether the last frame showed a scroll bar: a grid
// just too tall at full width and short enough one bar narrower would flip
// between the two layouts on every frame.
float grid_layout_width(float full_width, float visible_height, size_t count, float scrollbar_width);

// `now` in UTC seconds: the first entry in list order with start <= now < stop.
const EpgEntry* on_air_entry(const std::vector<EpgEntry>& entries, int64_t now);

struct GuideLater {
  std::string clock;  // start, local "%H:%M"
  std::string title;
};
struct GuideListing {
  bool on_now = false;  // the entry listed is on air; else it is the next to start
  std::string times;    // "{start} – {stop}"
  std::string title;
  std::string description;
  float progress = 0.0f;     // 0 to 1, on now only
  int64_t minutes_left = 0;  // at least 1, on now only
  int64_t changes_at = 0;    // when the listing changes: the entry's end on now, its start before
  std::vector<GuideLater> later;  // the (at most five) entries after it
};
// The entry on air, else the first still to start; none when all have ended.
std::optional<GuideListing> guide_listing(const std::vector<EpgEntry>& entries, int64_t now);
std::string minutes_left_text(int64_t minutes);

}  // namespace kerno
