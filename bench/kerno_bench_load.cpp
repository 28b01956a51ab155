// kerno-bench load PLAYLIST: one fresh load of an M3U playlist (a file, or an
// http(s) address to download) through the load job the program runs: read
// or download, parse, the pages' views, the cache written. Prints the
// outcome, the time, and the peak memory against the playlist's size.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/playlist_load.hpp"
#include "kerno_bench.hpp"
#include "net/http.hpp"
#include "process_memory.hpp"
#include "progress/progress.hpp"
#include "xtream/catalog_load.hpp"

namespace kerno {

namespace {

// A data folder of its own for the cache the load writes, removed at the end.
class ScratchDataFolder {
 public:
  ScratchDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kerno-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      path_ = pattern;
      ::setenv("TALVESK_DATA_DIR", path_.c_str(), 1);
    }
  }
  ~ScratchDataFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

}  // namespace

int run_load_bench(int argc, char** argv) {
  auto options = parse_bench_options(argc, argv, 1, "load FILE|URL");
  if (!options) {
    std::fprintf(stderr, "kerno-bench: %s\n", options.error().c_str());
    return 2;
  }
  const std::string& playlist = options->arguments[0];
  const bool download = playlist.starts_with("http://") || playlist.starts_with("https://");
  ScratchDataFolder data;
  if (!data.ok()) {
    std::fprintf(stderr, "kerno-bench: no temporary data folder\n");
    return 1;
  }

  net_global_init();
  auto [tx, rx] = AppChannel::make();
  auto progress = std::make_shared<LoadProgress>();
  progress_set_steps(*progress, xtream_step_labels());
  Source source = download ? Source{M3uUrlSource{playlist}} : Source{M3uFileSource{playlist}};
  Stopwatch clock;
  load_playlist_job(LoadJobInput{tx, std::move(source), 1, LoadFrom::Provider, false, [] {}, progress, 1,
                                 std::make_shared<SystemClock>()});
  print_figure("load_ms", clock.ms(), "ms");

  uint64_t input_bytes = 0;
  if (download) {
    for (const LoadStep& step : progress_snapshot(*progress)) input_bytes += step.received;
  } else {
    std::error_code error;
    input_bytes = std::filesystem::file_size(playlist, error);
  }
  while (auto message = rx.try_receive()) {
    const auto* loaded = std::get_if<msg::PlaylistLoaded>(&*message);
    if (!loaded) continue;
    if (loaded->result.ok()) {
      print_figure("items", static_cast<double>(loaded->result->item_count()), "items");
    } else {
      std::printf("error: %s\n", loaded->result.error().c_str());
    }
  }
  const double peak = bench::peak_resident_bytes() / 1048576.0;
  print_figure("peak_memory", peak, "MiB");
  if (input_bytes > 0) {
    const double input_mb = static_cast<double>(input_bytes) / 1048576.0;
    print_figure("input_size", input_mb, "MiB");
    print_figure("peak_memory_ratio", peak / input_mb, "x");
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace kerno
