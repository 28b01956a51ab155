#pragma once
// Each list is kept with what it was made from and made again only when that differs.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_types.hpp"
#include "cloud/pairing.hpp"
#include "model/records.hpp"

namespace kerno {

using FavoriteKeys = std::set<std::string, std::less<>>;
using CategoryCounts = std::vector<std::pair<std::string, uint64_t>>;

struct FavoriteKeysCache {
  bool made = false;
  std::optional<uint64_t> active;
  uint64_t changes = 0;
  size_t count = 0;  // also catches a list replaced without the bookkeeping
  FavoriteKeys keys;
};

struct GroupIndicesCache {
  bool made = false;
  uint64_t catalog_generation = 0;
  const Section* section = nullptr;
  std::string filter;
  std::vector<size_t> groups;
};

struct TopCategoriesCache {
  bool made = false;
  uint64_t catalog_generation = 0;
  const Section* live = nullptr;
  CategoryCounts categories;
};

// The player's channel list narrowed by its search.
struct ChannelRowsCache {
  ItemList base;
  std::string query;
  ItemList rows;
};

struct ListCaches {
  FavoriteKeysCache favorite_keys;
  GroupIndicesCache groups[3];  // by ItemKind
  TopCategoriesCache top_live_categories;
  // By kind, category and search text.
  std::map<ItemListKey, ItemList> item_lists;
  ChannelRowsCache channel_rows;
  // With the address it encodes.
  std::optional<std::pair<std::string, QrMatrix>> pairing_qr;
};

}  // namespace kerno
