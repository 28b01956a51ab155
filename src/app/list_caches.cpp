/*
 * Three of the App's derived lists are kept in list_caches_. Each accessor returns a reference to
 * its entry and rebuilds that entry only when a recorded input differs from the current state. A
 * returned reference shows the new list after a later call rebuilds the entry.
 */
#include "app/list_caches.hpp"

#include "app/app.hpp"
#include "app/browse_rules.hpp"
#include "app/library_views.hpp"

namespace kerno {

const FavoriteKeys& App::favorite_keys() const {
  FavoriteKeysCache& cache = list_caches_.favorite_keys;
  if (!cache.made || cache.active != store.active || cache.changes != store.favorites_changes.value ||
      cache.count != store.favorites.size()) {
    cache = FavoriteKeysCache{true, store.active, store.favorites_changes.value, store.favorites.size(),
                              kerno::favorite_keys(store)};
  }
  return cache.keys;
}

const std::vector<size_t>& App::visible_group_indices(ItemKind kind, const Section& section,
                                                      const std::string& filter) const {
  // One slot per kind, indexed by the enum's value.
  GroupIndicesCache& cache = list_caches_.groups[static_cast<size_t>(kind)];
  // The section is compared by address, so a Section at a new address rebuilds even when the
  // generation is the same.
  if (!cache.made || cache.catalog_generation != catalog_generation || cache.section != &section ||
      cache.filter != filter) {
    cache.made = true;
    cache.catalog_generation = catalog_generation;
    cache.section = &section;
    cache.filter = filter;
    cache.groups = kerno::visible_group_indices(section, filter);
  }
  return cache.groups;
}

const CategoryCounts& App::top_live_categories(const Section& live) const {
  TopCategoriesCache& cache = list_caches_.top_live_categories;
  // Rebuilt after any catalogue change or when a different live Section is passed.
  if (!cache.made || cache.catalog_generation != catalog_generation || cache.live != &live) {
    cache = TopCategoriesCache{true, catalog_generation, &live, kerno::top_live_categories(live)};
  }
  return cache.categories;
}

}  // namespace kerno
