// The window's frame around the pages (sidebar, top bar, central panel) drawn
// in headless frames, with catalogues of different sizes: its cost must not
// grow with the catalogue. And what the fonts add to the start: opening the
// faces and rasterising the first frame's glyphs; and what opening the faces
// of other scripts costs the frame that first needs them.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <imgui.h>

#include "app/app.hpp"
#include "gen_catalog.hpp"
#include "images/image_loader.hpp"
#include "theme/textures.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"
#include "ui/panels.hpp"

namespace {

// Jobs are not run: the frame is what is measured.
class NoJobs final : public kerno::JobRunner {
 public:
  void start(kerno::JobKind, std::function<void()>, std::function<void()>) override {}
};

// A context drawing with `fonts`, themed, with no renderer: glyphs are
// rasterised into the atlas, which nothing uploads.
void open_context(const kerno::FontLibrary& fonts) {
  ImGui::CreateContext(fonts.atlas());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 740);
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  kerno::setup_theme(fonts.get(kerno::FontFace::Regular));
}

void shell_frame(kerno::FontLibrary& fonts, kerno::App& app, kerno::PanelResources& resources) {
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  fonts.begin_frame();
  ImGui::NewFrame();
  kerno::Intents intents;
  kerno::draw_panels(app, resources, intents);
  ImGui::Render();
}

void BM_ShellFrame(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "kerno-look-bench";
  std::filesystem::create_directories(folder);
  ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);

  kerno::FontLibrary fonts;
  open_context(fonts);

  kerno::AppEnv env;
  env.jobs = std::make_shared<NoJobs>();
  kerno::App app(env);
  app.store.playlists.push_back(kerno::Playlist{1, "Bench TV", kerno::XtreamSource{"http://127.0.0.1:9", "u", "p"}, 0, {}});
  app.store.active = 1;
  const size_t movies = static_cast<size_t>(state.range(0));
  app.catalog = std::make_shared<const kerno::Catalog>(kerno::bench::generate_catalog({movies / 5, movies, movies / 5}));
  kerno::ImageLoader images(nullptr, nullptr, [](const std::string&) -> kerno::Result<std::string> {
    return kerno::fail("offline");
  });
  kerno::BrandTextures brand;
  kerno::PanelResources resources{images, brand};

  shell_frame(fonts, app, resources);  // the glyphs are loaded once
  for (auto _ : state) shell_frame(fonts, app, resources);
  ImGui::DestroyContext();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShellFrame)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The faces opened and the first frame of an empty library drawn, as at
// start (the texture upload, done by the renderer, is not included).
void BM_FontsAndFirstFrame(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "kerno-fonts-bench";
  std::filesystem::create_directories(folder);
  ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);
  kerno::AppEnv env;
  env.jobs = std::make_shared<NoJobs>();
  kerno::App app(env);
  kerno::ImageLoader images(nullptr, nullptr, [](const std::string&) -> kerno::Result<std::string> {
    return kerno::fail("offline");
  });
  kerno::BrandTextures brand;
  kerno::PanelResources resources{images, brand};
  for (auto _ : state) {
    kerno::FontLibrary fonts;
    open_context(fonts);
    shell_frame(fonts, app, resources);
    ImGui::DestroyContext();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FontsAndFirstFrame)->Unit(benchmark::kMillisecond);

// The faces opened and closed again, with no frame.
void BM_FontsOpened(benchmark::State& state) {
  for (auto _ : state) {
    kerno::FontLibrary fonts;
    benchmark::DoNotOptimize(fonts.atlas());
  }
}
BENCHMARK(BM_FontsOpened)->Unit(benchmark::kMicrosecond);

// The frame that first draws names in three scripts no text needed before:
// their faces open then, and their glyphs are rasterised.
void BM_FirstNamesInNewScripts(benchmark::State& state) {
  auto text_frame = [](const char* text) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::Begin("page");
    ImGui::TextUnformatted(text);
    ImGui::End();
    ImGui::Render();
  };
  for (auto _ : state) {
    state.PauseTiming();
    {
      kerno::FontLibrary fonts;
      open_context(fonts);
      text_frame("Home  Live TV  Movies  Series");
      state.ResumeTiming();
      text_frame("\u09AC\u09BE\u0982\u09B2\u09BE \u0639\u0631\u0628\u064A \u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8");
      state.PauseTiming();
      ImGui::DestroyContext();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstNamesInNewScripts)->Unit(benchmark::kMillisecond);

}  // namespace
