// A keystroke in the top bar's search over a catalogue of 140,000 items
// (20,000 channels, 100,000 movies, 20,000 series): the three match lists
// computed afresh or narrowed while typing, and the whole search results page
// drawn in a headless frame with them. Also the top-rated order that is computed once when a
// catalogue arrives, and a Home page frame that only reads it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <imgui.h>

#include "app/app.hpp"
#include "app/library_views.hpp"
#include "catalog/search.hpp"
#include "gen_catalog.hpp"
#include "images/image_loader.hpp"
#include "pages/pages.hpp"
#include "theme/theme.hpp"

namespace {

class NoJobs final : public kerno::JobRunner {
 public:
  void start(kerno::JobKind, std::function<void()>, std::function<void()>) override {}
};

// Typed one letter at a time; the arguments pick how many letters.
constexpr std::string_view kTyped = "premiu";

struct SearchBench {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kerno-search-bench";
  kerno::FontLibrary fonts;
  std::unique_ptr<kerno::App> app;
  std::unique_ptr<kerno::ImageLoader> images;
  kerno::BrandTextures brand;
  kerno::LibraryScreens screens;

  SearchBench() {
    std::filesystem::create_directories(folder);
    ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);
    ImGui::CreateContext(fonts.atlas());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280 - 240, 740 - 66);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    kerno::setup_theme(fonts);

    kerno::AppEnv env;
    env.jobs = std::make_shared<NoJobs>();
    app = std::make_unique<kerno::App>(env);
    app->store.playlists.push_back(
        kerno::Playlist{1, "Bench TV", kerno::XtreamSource{"http://127.0.0.1:9", "u", "p"}, 0, {}});
    app->store.active = 1;
    app->catalog = std::make_shared<const kerno::Catalog>(kerno::bench::generate_catalog({20'000, 100'000, 20'000}));
    ++app->catalog_generation;
    app->top_rated[kerno::ItemKind::Movie] = kerno::top_rated_indices(app->catalog->movies);
    app->top_rated[kerno::ItemKind::Series] = kerno::top_rated_indices(app->catalog->series);
    images = std::make_unique<kerno::ImageLoader>(
        nullptr, nullptr, [](const std::string&) -> kerno::Result<std::string> { return kerno::fail("offline"); });
    kerno::install_library_pages(screens, kerno::PageContext{*images, brand});
  }
  ~SearchBench() {
    screens = {};
    images.reset();
    ImGui::DestroyContext();
    kerno::use_font_library(nullptr);
    std::filesystem::remove_all(folder);
  }

  template <class Draw>
  void frame(Draw&& draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    draw();
    ImGui::End();
    ImGui::Render();
  }
};

size_t letters(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// The results of one keystroke: nothing remembered from earlier texts.
void BM_SearchResults(benchmark::State& state) {
  SearchBench bench;
  bench.app->search = std::string(kTyped.substr(0, letters(state)));
  size_t matches = 0;
  for (auto _ : state) {
    bench.app->item_lists.clear();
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
    if (step % kTyped.size() == 0) bench.app->item_lists.clear();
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
  auto draw = [&] { bench.screens.search_page(*bench.app, *shown); };
  bench.frame(draw);  // glyphs and posters asked for once
  for (auto _ : state) {
    bench.app->item_lists.clear();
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
  auto draw = [&] { bench.screens.home_page(*bench.app, *shown); };
  bench.frame(draw);
  for (auto _ : state) bench.frame(draw);
}
BENCHMARK(BM_HomePageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
