#pragma once
// What the pages read beside a catalogue, worked out on the job's thread so
// installing a catalogue costs the interface thread nothing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "catalog/search.hpp"
#include "model/records.hpp"

namespace kerno {

struct CatalogViews {
  std::map<ItemKind, std::vector<ItemIndex>> top_rated;
  std::map<ItemKind, SearchIndex> search_index;
};

// On at most `threads` threads, the caller's included.
CatalogViews catalog_views(const Catalog& catalog, size_t threads = SIZE_MAX);

}  // namespace kerno
