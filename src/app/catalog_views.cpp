#include "app/catalog_views.hpp"

namespace kerno {

CatalogViews catalog_views(const Catalog& catalog) {
  CatalogViews views;
  views.top_rated[ItemKind::Movie] = top_rated_indices(catalog.movies);
  views.top_rated[ItemKind::Series] = top_rated_indices(catalog.series);
  for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series})
    views.search_index[kind] = build_search_index(catalog.section(kind).items);
  return views;
}

}  // namespace kerno
