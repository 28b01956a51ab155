// A keystroke in the top bar's search over a catalogue of 140,000 items
// (20,000 channels, 100,000 movies, 20,000 series): the three match lists
// computed afresh or narrowed while typing, and the whole search results page
// drawn in a headless frame with them. Also the top-rated order that is computed once when a
// catalogue arrives, and a Home page frame that only reads it.

#include <benchmark/benchmark.h>

#include <string>

#include "app/library_views.hpp"
#include "catalog/search.hpp"
#include "headless_pages.hpp"
#include "pages/pages.hpp"

namespace {

struct SearchBench : kerno::bench::HeadlessPages {
  SearchBench() : HeadlessPages("kerno-search-bench") {}
  kerno::Intents intents;  // what the frames ask for, never applied
};

// Typed one letter at a time; the arguments pick how many letters.
constexpr std::string_view kTyped = "premiu";

size_t letters(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// The results of one keystroke: nothing remembered from earlier texts.
void BM_SearchResults(benchmark::State& state) {
  SearchBench bench;
  bench.app->search = std::string(kTyped.substr(0, letters(state)));
  size_t matches = 0;
  for (auto _ : state) {
    bench.app->forget_item_lists();
    const std::vector<kerno::SearchSection> sections = kerno::search_sections(*bench.app, *bench.app->catalog);
    matches = 0;
    for (const kerno::SearchSection& section : sections) matches += section.total;
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_SearchResults)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Typing the six letters one by one from an empty box: after the first,
// each keystroke narrows the matches of the one before. Per keystroke.
void BM_SearchTyping(benchmark::State& state) {
  SearchBench bench;
  size_t step = 0;
  for (auto _ : state) {
    if (step % kTyped.size() == 0) bench.app->forget_item_lists();
    bench.app->search = std::string(kTyped.substr(0, step % kTyped.size() + 1));
    ++step;
    benchmark::DoNotOptimize(kerno::search_sections(*bench.app, *bench.app->catalog));
  }
}
BENCHMARK(BM_SearchTyping)->Unit(benchmark::kMillisecond);

// The frame that shows a keystroke's results: search plus drawing.
void BM_SearchPageFrame(benchmark::State& state) {
  SearchBench bench;
  bench.app->search = std::string(kTyped.substr(0, letters(state)));
  const std::shared_ptr<const kerno::Catalog> shown = bench.app->catalog;
  auto draw = [&] { kerno::search_page(*bench.app, *bench.images, *shown, bench.intents); };
  bench.frame(draw);  // glyphs and posters asked for once
  for (auto _ : state) {
    bench.app->forget_item_lists();
    bench.frame(draw);
  }
}
BENCHMARK(BM_SearchPageFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Done once per arriving catalogue: both rows of the Home page.
void BM_TopRatedOnCatalogue(benchmark::State& state) {
  SearchBench bench;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kerno::top_rated_indices(bench.app->catalog->movies));
    benchmark::DoNotOptimize(kerno::top_rated_indices(bench.app->catalog->series));
  }
}
BENCHMARK(BM_TopRatedOnCatalogue)->Unit(benchmark::kMillisecond);

// A Home page frame reads the order computed above.
void BM_HomePageFrame(benchmark::State& state) {
  SearchBench bench;
  const std::shared_ptr<const kerno::Catalog> shown = bench.app->catalog;
  auto draw = [&] { kerno::home_page(*bench.app, *bench.images, *shown, bench.intents); };
  bench.frame(draw);
  for (auto _ : state) bench.frame(draw);
}
BENCHMARK(BM_HomePageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
