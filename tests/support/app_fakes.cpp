#include "support/app_fakes.hpp"

#include <gtest/gtest.h>

#include "catalog/sections.hpp"
#include "store/library.hpp"

namespace kerno::testing {

size_t QueuedJobs::count(JobKind kind) const {
  size_t n = 0;
  for (const Job& job : jobs) n += job.kind == kind ? 1 : 0;
  return n;
}

std::vector<QueuedJobs::Job> QueuedJobs::take(JobKind kind) {
  std::vector<Job> taken;
  std::vector<Job> kept;
  for (Job& job : jobs) (job.kind == kind ? taken : kept).push_back(std::move(job));
  jobs = std::move(kept);
  return taken;
}

void QueuedJobs::run(JobKind kind) {
  for (Job& job : take(kind)) run_guarded(job.body, job.on_failure);
}

void QueuedJobs::fail(JobKind kind) {
  for (Job& job : take(kind)) job.on_failure();
}

void QueuedJobs::drop(JobKind kind) { take(kind); }

AppEnv AppHarness::env() {
  AppEnv env;
  env.clock = clock;
  env.jobs = jobs;
  env.repaint = [this] { ++repaints; };
  env.start_player = [player = player](const MpvInit&) -> Result<std::shared_ptr<BuiltinPlayer>> {
    return std::shared_ptr<BuiltinPlayer>(player);
  };
  env.make_secret = [] { return std::optional<std::string>("S3cretS3cretS3cretS3cretS3cret42"); };
  env.service_base = "http://127.0.0.1:9";
  env.start_installer = [](const std::filesystem::path&) -> Status { return fail("no installer in tests"); };
  return env;
}

std::unique_ptr<App> AppHarness::make_app() { return std::make_unique<App>(env()); }

std::unique_ptr<App> AppHarness::start(const Store& store) {
  EXPECT_TRUE(save_store(store).ok());
  auto app = make_app();
  jobs->jobs.clear();
  return app;
}

Playlist xtream_playlist(uint64_t id, const std::string& server, const std::string& name) {
  return Playlist{id, name, XtreamSource{server, "user", "pass"}, 1'700'000'000, std::nullopt};
}

Playlist link_playlist(uint64_t id, const std::string& url, const std::string& name) {
  return Playlist{id, name, M3uUrlSource{url}, 1'700'000'000, std::nullopt};
}

Playlist file_playlist(uint64_t id, const std::string& path, const std::string& name) {
  return Playlist{id, name, M3uFileSource{path}, 1'700'000'000, std::nullopt};
}

Catalog sample_catalog(size_t live, size_t movies, size_t series, int64_t fetched_at, bool rated) {
  auto items = [&](ItemKind kind, size_t count, const char* prefix) {
    std::vector<Item> list;
    for (size_t i = 0; i < count; ++i) {
      ItemFields item;
      item.kind = kind;
      item.name = std::string(prefix) + " " + std::to_string(i);
      item.key = std::string(prefix) + ":" + std::to_string(i);
      item.group = "G" + std::to_string(i % 3);
      item.url = "http://127.0.0.1:9/" + item.key;
      item.stream_id = 100 + i;
      if (kind == ItemKind::Series) item.series_id = 500 + i;
      if (rated && kind == ItemKind::Movie) item.rating = std::to_string(i % 10);
      list.push_back(make_item(item));
    }
    return build_section(std::move(list), {});
  };
  return Catalog{items(ItemKind::Live, live, "Channel"), items(ItemKind::Movie, movies, "Movie"),
                 items(ItemKind::Series, series, "Show"), fetched_at};
}

}  // namespace kerno::testing
