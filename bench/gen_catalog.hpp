#pragma once
// A large, deterministic catalogue with realistic field lengths, for timing
// the store, the search and the rating order.

#include <cstddef>

#include "model/records.hpp"

namespace kerno::bench {

struct CatalogShape {
  size_t live = 20'000;
  size_t movies = 100'000;
  size_t series = 20'000;
};

Catalog generate_catalog(const CatalogShape& shape = {});

}  // namespace kerno::bench
