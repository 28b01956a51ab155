// The window's frame around the pages (sidebar, top bar, central panel) drawn
// in headless frames, with catalogues of different sizes: its cost must not
// grow with the catalogue.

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
#include "ui/shell_frame.hpp"

namespace {

// Jobs are not run: the frame is what is measured.
class NoJobs final : public kerno::JobRunner {
 public:
  void start(kerno::JobKind, std::function<void()>, std::function<void()>) override {}
};

void BM_ShellFrame(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "kerno-look-bench";
  std::filesystem::create_directories(folder);
  ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);

  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 740);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  kerno::apply_dark_scheme(ImGui::GetStyle());
  kerno::apply_text_styles(ImGui::GetStyle());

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
  kerno::ShellResources resources{images, brand};
  kerno::LibraryScreens screens;

  for (auto _ : state) {
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    kerno::draw_shell_panels(app, resources, screens);
    ImGui::Render();
  }
  ImGui::DestroyContext();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShellFrame)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
