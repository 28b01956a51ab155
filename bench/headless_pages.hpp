// A headless toolkit and an App holding a generated catalogue of 140,000
// items (20,000 channels, 100,000 movies, 20,000 series) or a given one, for the page
// benchmarks: themed, with no renderer (glyphs go into an atlas nothing
// uploads), no jobs and no network for posters.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/app.hpp"
#include "catalog/search.hpp"
#include "catalog/sections.hpp"
#include "gen_catalog.hpp"
#include "images/image_loader.hpp"
#include "theme/theme.hpp"
#include "typeset/fonts.hpp"

namespace kerno::bench {

class NoJobs final : public JobRunner {
 public:
  void start(JobKind, std::function<void()>, std::function<void()>) override {}
};

struct HeadlessPages {
  std::filesystem::path folder;
  FontLibrary fonts;
  std::unique_ptr<App> app;
  std::unique_ptr<ImageLoader> images;

  explicit HeadlessPages(const std::string& name) : HeadlessPages(name, generate_catalog({20'000, 100'000, 20'000})) {}
  HeadlessPages(const std::string& name, Catalog catalog) : folder(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(folder);
    ::setenv("TALVESK_DATA_DIR", folder.c_str(), 1);
    ImGui::CreateContext(fonts.atlas());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280 - 240, 740 - 66);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    setup_theme(fonts.get(kerno::FontFace::Regular));

    AppEnv env;
    env.jobs = std::make_shared<NoJobs>();
    app = std::make_unique<App>(env);
    app->store.playlists.push_back(Playlist{1, "Bench TV", XtreamSource{"http://127.0.0.1:9", "u", "p"}, 0, {}});
    app->store.active = 1;
    app->catalog = std::make_shared<const Catalog>(std::move(catalog));
    ++app->catalog_generation;
    app->top_rated[ItemKind::Movie] = top_rated_indices(app->catalog->movies);
    app->top_rated[ItemKind::Series] = top_rated_indices(app->catalog->series);
    for (ItemKind kind : {ItemKind::Live, ItemKind::Movie, ItemKind::Series})
      app->search_index[kind] = build_search_index(app->catalog->section(kind).items);
    images = std::make_unique<ImageLoader>(
        nullptr, nullptr, [](const std::string&) -> Result<std::string> { return fail("offline"); });
  }
  ~HeadlessPages() {
    images.reset();
    ImGui::DestroyContext();
    std::filesystem::remove_all(folder);
  }
  HeadlessPages(const HeadlessPages&) = delete;
  HeadlessPages& operator=(const HeadlessPages&) = delete;

  // One frame with the page drawn where the shell's central panel would be.
  template <class Draw>
  void frame(Draw&& draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    fonts.begin_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    draw();
    ImGui::End();
    ImGui::Render();
  }
};

// A Live TV catalogue of one channel per name, in one category.
inline Catalog live_channels_named(std::vector<std::string> names) {
  std::vector<Item> items;
  for (size_t i = 0; i < names.size(); ++i) {
    ItemFields item;
    item.kind = ItemKind::Live;
    item.key = "live:" + std::to_string(1000 + i);
    item.name = std::move(names[i]);
    item.group = "World";
    item.url = "http://line.provider.example:8080/live/user/pass/" + std::to_string(1000 + i) + ".ts";
    item.stream_id = 1000 + i;
    item.number = static_cast<uint32_t>(i + 1);
    items.push_back(make_item(item));
  }
  Catalog catalog;
  catalog.live = build_section(std::move(items), {});
  return catalog;
}

}  // namespace kerno::bench
