// The Movies page with 100,000 movies drawn in headless frames: a frame
// while the grid scrolls, and the list rebuilt when the category or the
// search changes. Posters are counted: only visible cards may ask for one.

#include <benchmark/benchmark.h>

#include <memory>

#include "headless_pages.hpp"
#include "pages/pages.hpp"

namespace {

struct PageBench : kerno::bench::HeadlessPages {
  PageBench() : HeadlessPages("kerno-browse-bench") {}

  // What the frames ask for is never applied: the benchmark moves the view itself.
  void frame(kerno::ItemKind kind) {
    const std::shared_ptr<const kerno::Catalog> shown = app->catalog;
    kerno::Intents intents;
    HeadlessPages::frame([&] { kerno::browse_page(*app, *images, *shown, kind, intents); });
  }
};

void BM_MoviesPageScrolling(benchmark::State& state) {
  PageBench bench;
  bench.frame(kerno::ItemKind::Movie);
  bench.frame(kerno::ItemKind::Movie);
  float offset = 0.0f;
  size_t asked_before = bench.images->slot_count();
  size_t most_asked = 0;
  for (auto _ : state) {
    // Each frame a few rows further down, as a mouse wheel does.
    offset += 120.0f;
    bench.app->section_view(kerno::ItemKind::Movie).scroll_request = offset;
    bench.frame(kerno::ItemKind::Movie);
    const size_t asked = bench.images->slot_count();
    most_asked = std::max(most_asked, asked - std::min(asked, asked_before));
    asked_before = asked;
  }
  state.counters["posters_per_frame_max"] = static_cast<double>(most_asked);
}
BENCHMARK(BM_MoviesPageScrolling)->Unit(benchmark::kMicrosecond);

void BM_MoviesPosterRequestsAtRest(benchmark::State& state) {
  PageBench bench;
  for (auto _ : state) bench.frame(kerno::ItemKind::Movie);
  // Everything asked for so far belongs to the cards on the first screen.
  state.counters["posters_asked"] = static_cast<double>(bench.images->slot_count());
}
BENCHMARK(BM_MoviesPosterRequestsAtRest)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_MoviesCategorySwitch(benchmark::State& state) {
  PageBench bench;
  const kerno::Section& movies = bench.app->catalog->movies;
  size_t group = 0;
  for (auto _ : state) {
    // A category not shown before: the list is built, not remembered.
    bench.app->forget_item_lists();
    bench.app->section_view(kerno::ItemKind::Movie).category = movies.groups[group++ % movies.groups.size()];
    bench.frame(kerno::ItemKind::Movie);
  }
}
BENCHMARK(BM_MoviesCategorySwitch)->Unit(benchmark::kMillisecond);

void BM_MoviesSearchTyping(benchmark::State& state) {
  PageBench bench;
  const char* typed[] = {"t", "th", "the", "the ", "the s", "the st"};
  size_t step = 0;
  for (auto _ : state) {
    bench.app->forget_item_lists();
    bench.app->search = typed[step++ % 6];
    bench.frame(kerno::ItemKind::Movie);
  }
}
BENCHMARK(BM_MoviesSearchTyping)->Unit(benchmark::kMillisecond);

}  // namespace
