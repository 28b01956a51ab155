#pragma once
// Text search over a catalogue and the lists of saved entries, and the
// rating order of the top-rated lists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace kerno {

using ItemIndex = uint32_t;

// `query` is prepared (prepare_query): trimmed and lower-cased. An empty
// query matches everything.
bool matches_query(const Item& item, std::string_view query);

std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const std::string* group,
                                             std::string_view query);
// Every item's search name in one text, in item order: a search then reads
// one run of memory instead of a place per item.
struct SearchIndex {
  std::string text;              // the names, each followed by a NUL
  std::vector<uint32_t> starts;  // where each item's name begins in `text`
  const Item* built_from = nullptr;

  bool covers(const std::vector<Item>& items) const {
    return !items.empty() && built_from == items.data() && starts.size() == items.size();
  }
};
// Empty (so unused) when the names would not fit 32-bit positions.
SearchIndex build_search_index(const std::vector<Item>& items);
// The same result as without the index; the index must be built from `items`
// (one that does not cover them is ignored).
std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const SearchIndex& index,
                                             const std::string* group, std::string_view query);
// The same, among `candidates` only (positions in `items`, kept in order):
// the matches of a longer query are among those of a query it contains.
std::vector<ItemIndex> matching_item_indices_among(const std::vector<Item>& items,
                                                   const std::vector<ItemIndex>& candidates, std::string_view query);
std::vector<size_t> matching_group_indices(const std::vector<std::string>& groups, std::string_view filter);

// One step of the walk over the history: the next entry of the active
// playlist at or after `cursor` that matches, with its position in the whole
// list; `cursor` moves past it.
std::optional<std::pair<size_t, Saved>> saved_search_next(const std::vector<Saved>& history,
                                                          std::optional<uint64_t> active, std::string_view query,
                                                          size_t& cursor);

void filter_saved_by_kind(std::vector<Saved>& saved, ItemKind kind, std::string_view query);

// The rating read as a decimal number; 0 when it is not one (inf, nan and
// hexadecimal are not), when it is out of range, or when it is not above 0.
float rating_value(std::string_view rating);
inline float rating_key(const Item& item) { return rating_value(item.rating()); }
std::vector<ItemIndex> rated_item_indices(const std::vector<Item>& items, size_t start, size_t end);
// Highest rating first; equal ratings keep their order.
void sort_by_rating(std::vector<ItemIndex>& indices, const std::vector<Item>& items);
inline constexpr size_t kTopRatedCount = 18;
std::vector<ItemIndex> top_rated_indices(const Section& section);

}  // namespace kerno
