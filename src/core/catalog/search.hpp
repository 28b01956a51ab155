#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace kerno {

using ItemIndex = uint32_t;

// `query` is prepared (prepare_query); an empty one matches everything.
bool matches_query(const Item& item, std::string_view query);

std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const std::string* group,
                                             std::string_view query);
// Every search name in one text, in item order: a search reads one run of memory, not a place per item.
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
// The same result as without the index; an index that does not cover `items` is ignored.
std::vector<ItemIndex> matching_item_indices(const std::vector<Item>& items, const SearchIndex& index,
                                             const std::string* group, std::string_view query);
// Among `candidates` only (kept in order): a longer query's matches are among those of one it contains.
std::vector<ItemIndex> matching_item_indices_among(const std::vector<Item>& items,
                                                   const std::vector<ItemIndex>& candidates, std::string_view query);
std::vector<size_t> matching_group_indices(const std::vector<std::string>& groups, std::string_view filter);

// The next entry of the active playlist at or after `cursor` that matches, with its position; `cursor` moves past it.
std::optional<std::pair<size_t, Saved>> saved_search_next(const std::vector<Saved>& history,
                                                          std::optional<uint64_t> active, std::string_view query,
                                                          size_t& cursor);

void filter_saved_by_kind(std::vector<Saved>& saved, ItemKind kind, std::string_view query);

// 0 unless a decimal number above 0 and in range (inf, nan and hexadecimal are not).
float rating_value(std::string_view rating);
inline float rating_key(const Item& item) { return rating_value(item.rating()); }
std::vector<ItemIndex> rated_item_indices(const std::vector<Item>& items, size_t start, size_t end);
// Highest rating first; equal ratings keep their order.
void sort_by_rating(std::vector<ItemIndex>& indices, const std::vector<Item>& items);
inline constexpr size_t kTopRatedCount = 18;
std::vector<ItemIndex> top_rated_indices(const Section& section);

}  // namespace kerno
