/*
 * Builds what the pages read beside a catalogue: top-rated lists for Movies and Series, and search
 * indexes for Live, Movies and Series. These are five separate walks, and threads claim them one
 * at a time from a shared atomic counter. Each walk writes only its own array slot, so no lock is
 * needed. The slots are moved into the keyed maps once run_parts has returned.
 */
#include "app/catalog_views.hpp"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/parallel.hpp"

namespace kerno {

CatalogViews catalog_views(const Catalog& catalog, size_t threads) {
  // Five walks over the items, taken in turn by up to `threads` threads: the catalogue is only read.
  constexpr std::array<ItemKind, 2> kRated{ItemKind::Movie, ItemKind::Series};
  constexpr std::array<ItemKind, 3> kSearched{ItemKind::Live, ItemKind::Movie, ItemKind::Series};
  std::array<std::vector<ItemIndex>, kRated.size()> top_rated;
  std::array<SearchIndex, kSearched.size()> search_index;
  constexpr size_t kWalks = kRated.size() + kSearched.size();
  std::atomic<size_t> next_walk{0};
  // Clamped to between 1 and the five walks, so the default SIZE_MAX asks for no more parts than
  // there is work.
  run_parts(std::clamp<size_t>(threads, 1, kWalks), [&](size_t) {
    for (size_t walk = next_walk.fetch_add(1); walk < kWalks; walk = next_walk.fetch_add(1)) {
      if (walk < kRated.size()) {
        top_rated[walk] = top_rated_indices(catalog.section(kRated[walk]));
      } else {
        // Walks 0 and 1 are the rated kinds; walks 2 to 4 map onto kSearched. For example, walk 3
        // gives slot 1, which is Movie.
        const size_t searched = walk - kRated.size();
        search_index[searched] = build_search_index(catalog.section(kSearched[searched]).items);
      }
    }
  });
  CatalogViews views;
  for (size_t i = 0; i < kRated.size(); ++i) views.top_rated[kRated[i]] = std::move(top_rated[i]);
  for (size_t i = 0; i < kSearched.size(); ++i) views.search_index[kSearched[i]] = std::move(search_index[i]);
  return views;
}

}  // namespace kerno
