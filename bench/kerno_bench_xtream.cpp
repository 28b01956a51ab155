// kerno-bench xtream DIR: builds the catalogue from a folder of saved Xtream
// Codes answers with the code of a live load (login check, the three kinds in
// parallel, sections, search names), without sockets.

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kerno_bench.hpp"
#include "progress/progress.hpp"
#include "xtream/catalog_load.hpp"

namespace kerno {

namespace {

struct SavedFile {
  const char* name;
  const char* action;
};

constexpr SavedFile kSavedFiles[] = {
    {"player_api.json", ""},
    {"get_live_categories.json", "get_live_categories"},
    {"get_live_streams.json", "get_live_streams"},
    {"get_vod_categories.json", "get_vod_categories"},
    {"get_vod_streams.json", "get_vod_streams"},
    {"get_series_categories.json", "get_series_categories"},
    {"get_series.json", "get_series"},
};

}  // namespace

int run_xtream_bench(int argc, char** argv) {
  auto options = parse_bench_options(argc, argv, 1, "xtream DIR");
  if (!options) {
    std::fprintf(stderr, "kerno-bench: %s\n", options.error().c_str());
    return 2;
  }
  const std::filesystem::path folder = options->arguments[0];

  Stopwatch total;
  // The answers are read at the same time, as a load receives them over
  // three connections at once.
  std::vector<Result<std::string>> bodies(std::size(kSavedFiles), fail(""));
  {
    std::vector<std::thread> readers;
    for (size_t i = 0; i < std::size(kSavedFiles); ++i) {
      readers.emplace_back([&bodies, &folder, i] {
        bodies[i] = read_bench_file((folder / kSavedFiles[i].name).string());
        // Room for the parser's padding, as a body read from the network has.
        if (bodies[i]) bodies[i]->reserve(bodies[i]->size() + 64);
      });
    }
    for (auto& reader : readers) reader.join();
  }
  SavedAnswers answers;
  uint64_t input_bytes = 0;
  for (size_t i = 0; i < std::size(kSavedFiles); ++i) {
    if (!bodies[i]) {
      std::fprintf(stderr, "kerno-bench: %s\n", bodies[i].error().c_str());
      return 1;
    }
    input_bytes += bodies[i]->size();
    answers[kSavedFiles[i].action] = std::move(bodies[i]).value();
  }
  print_figure("read_ms", total.ms(), "ms");

  // Only the stream addresses depend on the login.
  const XtreamClient client = xtream_client_new("http://127.0.0.1:8080", "benchuser01", "s3cretpass99");
  Catalog catalog;
  std::vector<double> rounds;
  std::vector<double> cpu_rounds;  // all threads together
  for (int round = 0; round < options->repeat; ++round) {
    SavedAnswers copy = round + 1 < options->repeat ? answers : std::move(answers);
    catalog = Catalog{};
    LoadProgress progress;
    progress_set_steps(progress, xtream_step_labels());
    Stopwatch clock;
    double cpu_start = process_cpu_ms();
    auto loaded = xtream_load_playlist(client, progress, saved_answers_fetch(std::move(copy)));
    rounds.push_back(clock.ms());
    cpu_rounds.push_back(process_cpu_ms() - cpu_start);
    if (!loaded) {
      std::fprintf(stderr, "kerno-bench: %s\n", loaded.error().c_str());
      return 1;
    }
    catalog = std::move(loaded->first);
  }
  print_rounds("load_ms", rounds);
  print_rounds("load_cpu_ms", cpu_rounds);
  print_figure("total_ms", total.ms(), "ms");
  print_catalog_figures(catalog, input_bytes);
  return finish_bench(catalog, *options);
}

}  // namespace kerno
