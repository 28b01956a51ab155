// The Movies page with 100,000 movies drawn in headless frames: a frame
// while the grid scrolls, and the list rebuilt when the category or the
// search changes. Posters are counted: only visible cards may ask for one.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <imgui.h>

#include "app/app.hpp"
#include "gen_catalog.hpp"
#include "images/image_loader.hpp"
#include "pages/browse_parts.hpp"
#include "theme/theme.hpp"

namespace {

class NoJobs final : public kerno::JobRunner {
 public:
  void start(kerno::JobKind, std::function<void()>, std::function<void()>) override {}
};

// A headless toolkit and an App with a large catalogue, for one benchmark.
struct PageBench {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kerno-browse-bench";
  kerno::FontLibrary fonts;
  std::unique_ptr<kerno::App> app;
  std::unique_ptr<kerno::ImageLoader> images;

  PageBench() {
    std::filesystem::create_directories(folder);
    ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);
    // Themed, with no renderer: glyphs go into the atlas, which nothing uploads.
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
    images = std::make_unique<kerno::ImageLoader>(
        nullptr, nullptr, [](const std::string&) -> kerno::Result<std::string> { return kerno::fail("offline"); });
  }
  ~PageBench() {
    images.reset();
    ImGui::DestroyContext();
    kerno::use_font_library(nullptr);
    std::filesystem::remove_all(folder);
  }

  void frame(kerno::ItemKind kind) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    const std::shared_ptr<const kerno::Catalog> shown = app->catalog;
    kerno::browse_screen(*app, *images, *shown, kind);
    ImGui::End();
    ImGui::Render();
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
    bench.app->item_lists.clear();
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
    bench.app->item_lists.clear();
    bench.app->search = typed[step++ % 6];
    bench.frame(kerno::ItemKind::Movie);
  }
}
BENCHMARK(BM_MoviesSearchTyping)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
