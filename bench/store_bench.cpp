// Times the catalogue cache, the search and the rating order on a generated
// catalogue of 140,000 items. Prints one "name: value unit" line per figure.

#include <chrono>
#include <cstdio>
#include <string>

#include "catalog/search.hpp"
#include "catalog/sections.hpp"
#include "gen_catalog.hpp"
#include "model/json_form.hpp"
#include "platform/memory.hpp"
#include "process_memory.hpp"
#include "text/text.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
  double first = 0;  // the first run, which also pays for fresh memory pages
  double best = 0;   // the best of the runs, with memory the allocator reuses
};

template <class F>
Timing time_runs(int runs, F&& run) {
  Timing timing{0, 1e300};
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    run();
    double ms = ms_since(start);
    if (i == 0) timing.first = ms;
    timing.best = std::min(timing.best, ms);
  }
  return timing;
}

void print_timing(const char* name, Timing timing) {
  std::printf("%s: %.1f ms\n", name, timing.best);
  std::printf("%s_first_run: %.1f ms\n", name, timing.first);
}

}  // namespace

int main(int, char** argv) {
  using namespace kerno;
  // The program's heap, so that the figures are the program's: a large block
  // is mapped afresh for each run, as for each read in the program.
  platform::set_up_program_heap(argv);

  std::string cache;
  {
    Catalog catalog = bench::generate_catalog();
    Timing write = time_runs(5, [&] {
      std::string().swap(cache);
      cache = catalog_to_json(catalog);
    });
    std::printf("cache_bytes: %zu bytes\n", cache.size());
    print_timing("cache_write", write);
  }
  // The file as load_cached_catalog reads it: with spare capacity for the parser.
  cache.reserve(cache.size() + 64);

  Timing read = time_runs(5, [&] {
    auto parsed = parse_catalog(cache);
    if (!parsed.ok()) std::abort();
  });
  print_timing("cache_read_and_prepare", read);

  // Resident memory, not what the allocator handed out: the readers reserve
  // room by input size that is never touched.
  const double before = bench::resident_bytes();
  auto loaded = parse_catalog(cache);
  const double after = bench::resident_bytes();
  const size_t cache_size = cache.size();
  std::string().swap(cache);
  std::printf("catalog_memory: %.1f MB\n", (after - before) / 1e6);
  std::printf("catalog_memory_ratio: %.2f x cache file\n", (after - before) / static_cast<double>(cache_size));

  const Catalog& catalog = *loaded;
  size_t total_hits = 0;
  std::string query = prepare_query("москва");
  const Section* sections[] = {&catalog.live, &catalog.movies, &catalog.series};
  Timing scan = time_runs(20, [&] {
    total_hits = 0;
    for (const Section* section : sections) total_hits += matching_item_indices(section->items, nullptr, query).size();
  });
  std::printf("search_all_names_item_by_item: %.2f ms (%zu hits)\n", scan.best, total_hits);

  // The program builds the index once per arriving catalogue and searches it.
  std::vector<SearchIndex> indexes;
  Timing indexing = time_runs(1, [&] {
    for (const Section* section : sections) indexes.push_back(build_search_index(section->items));
  });
  std::printf("search_index_build: %.1f ms\n", indexing.best);
  Timing search = time_runs(20, [&] {
    total_hits = 0;
    for (size_t i = 0; i < std::size(sections); ++i)
      total_hits += matching_item_indices(sections[i]->items, indexes[i], nullptr, query).size();
  });
  std::printf("search_all_names: %.2f ms (%zu hits)\n", search.best, total_hits);

  Timing sort = time_runs(5, [&] {
    std::vector<ItemIndex> indices(catalog.movies.items.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<ItemIndex>(i);
    sort_by_rating(indices, catalog.movies.items);
  });
  std::printf("rating_order_movies: %.1f ms (%zu movies)\n", sort.best, catalog.movies.items.size());

  Timing top = time_runs(5, [&] { (void)top_rated_indices(catalog.movies); });
  std::printf("top_rated_movies: %.1f ms\n", top.best);
  return 0;
}
