#include "app/catalog_views.hpp"

#include <array>

#include "util/parallel.hpp"

namespace kerno {

CatalogViews catalog_views(const Catalog& catalog) {
  // Five walks over the items, each on its own thread: the catalogue is only read.
  constexpr std::array<ItemKind, 2> kRated{ItemKind::Movie, ItemKind::Series};
  constexpr std::array<ItemKind, 3> kSearched{ItemKind::Live, ItemKind::Movie, ItemKind::Series};
  std::array<std::vector<ItemIndex>, kRated.size()> top_rated;
  std::array<SearchIndex, kSearched.size()> search_index;
  run_parts(kRated.size() + kSearched.size(), [&](size_t part) {
    if (part < kRated.size()) {
      top_rated[part] = top_rated_indices(catalog.section(kRated[part]));
    } else {
      const size_t searched = part - kRated.size();
      search_index[searched] = build_search_index(catalog.section(kSearched[searched]).items);
    }
  });
  CatalogViews views;
  for (size_t i = 0; i < kRated.size(); ++i) views.top_rated[kRated[i]] = std::move(top_rated[i]);
  for (size_t i = 0; i < kSearched.size(); ++i) views.search_index[kSearched[i]] = std::move(search_index[i]);
  return views;
}

}  // namespace kerno
