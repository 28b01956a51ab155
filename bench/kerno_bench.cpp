// kerno-bench: times the catalogue paths on large inputs. Usage:
//   kerno-bench m3u FILE | cache FILE | search FILE QUERY | xtream DIR | load FILE|URL
//   [--out FILE] [--fetched-at N] [--repeat N]

#include "kerno_bench.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "catalog/search.hpp"
#include "catalog/sections.hpp"
#include "m3u/m3u.hpp"
#include "model/json_form.hpp"
#include "platform/files.hpp"
#include "platform/memory.hpp"
#include "process_memory.hpp"
#include "store/files.hpp"
#include "text/text.hpp"

namespace kerno {
namespace {

// Succeeds only when the whole text is one integer: "12x" and "" both give nullopt.
std::optional<int64_t> parse_integer(std::string_view text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Returns 1 so callers can return it directly as the exit code.
int fail_with(const std::string& message) {
  std::fprintf(stderr, "kerno-bench: %s\n", message.c_str());
  return 1;
}

// Memory resident now, in MiB: once a load is done, mostly the catalogue.
double resident_mb() { return bench::resident_bytes() / 1048576.0; }
double peak_resident_mb() { return bench::peak_resident_bytes() / 1048576.0; }

}  // namespace

// argv[0] is skipped. An option takes the next argument as its value only when one follows, so a
// trailing "--out" fails as an unknown option. Anything not starting with "--", including "-x", is
// kept as a positional argument.
Result<BenchOptions> parse_bench_options(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--out" && has_value) {
      options.out = argv[++i];
    } else if (arg == "--fetched-at" && has_value) {
      options.fetched_at = parse_integer(argv[++i]);
      if (!options.fetched_at) return fail("--fetched-at needs a whole number.");
    } else if (arg == "--repeat" && has_value) {
      auto repeat = parse_integer(argv[++i]);
      // Values outside 1 to 1000 are refused before the cast to int.
      if (!repeat || *repeat < 1 || *repeat > 1000) return fail("--repeat needs a number from 1 to 1000.");
      options.repeat = static_cast<int>(*repeat);
    } else if (arg.starts_with("--")) {
      return fail("Unknown option " + std::string(arg) + ".");
    } else {
      options.arguments.emplace_back(arg);
    }
  }
  return options;
}

Result<BenchOptions> parse_bench_options(int argc, char** argv, size_t arguments, std::string_view usage) {
  auto options = parse_bench_options(argc, argv);
  // A parse error is passed on as it is; the count is checked only when parsing succeeded.
  if (options && options->arguments.size() != arguments) {
    return fail("usage: kerno-bench " + std::string(usage) + " [--out FILE] [--fetched-at N] [--repeat N]");
  }
  return options;
}

Result<std::string> read_bench_file(const std::string& path) {
  platform::ReadFailure failure;
  auto bytes = platform::read_whole_file(path, &failure);
  if (!bytes) return fail("Cannot read " + path + ": " + failure.message);
  return std::move(*bytes);
}

// Seconds and nanoseconds both in ms: 2 s and 500000 ns give 2000.5.
double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void print_figure(const char* name, double value, const char* unit) {
  // Whole values print with no decimals and the rest with two: 12.0 prints "12", 12.345 prints
  // "12.35".
  bool whole = value == std::floor(value) && std::fabs(value) < 1e15;
  std::printf(whole ? "%s: %.0f %s\n" : "%s: %.2f %s\n", name, value, unit);
}

void print_rounds(const char* name, const std::vector<double>& rounds) {
  if (rounds.empty()) return;
  print_figure(name, rounds.front(), "ms");
  if (rounds.size() > 1) {
    // The "_warm" goes before the last "_ms": "parse_cpu_ms" becomes "parse_cpu_warm_ms". The name
    // must contain "_ms", otherwise rfind gives npos and insert throws.
    std::string warm = std::string(name).insert(std::string(name).rfind("_ms"), "_warm");
    // The first round is left out of the minimum because it ran on fresh memory.
    print_figure(warm.c_str(), *std::min_element(rounds.begin() + 1, rounds.end()), "ms");
  }
}

void print_catalog_figures(const Catalog& catalog, uint64_t input_bytes) {
  print_figure("live_items", static_cast<double>(catalog.live.items.size()), "items");
  print_figure("movie_items", static_cast<double>(catalog.movies.items.size()), "items");
  print_figure("series_items", static_cast<double>(catalog.series.items.size()), "items");
  print_figure("groups", static_cast<double>(catalog.live.groups.size() + catalog.movies.groups.size() +
                                             catalog.series.groups.size()),
               "groups");
  // Peak is read before resident so both describe the same point after the load.
  double peak = peak_resident_mb();
  double resident = resident_mb();
  print_figure("peak_memory", peak, "MiB");
  print_figure("resident_memory", resident, "MiB");
  if (input_bytes > 0) {
    double input_mb = static_cast<double>(input_bytes) / 1048576.0;
    print_figure("input_size", input_mb, "MiB");
    print_figure("peak_memory_ratio", peak / input_mb, "x");
    print_figure("resident_memory_ratio", resident / input_mb, "x");
  }
}

int finish_bench(Catalog& catalog, const BenchOptions& options) {
  // Applied before writing, so --out files from separate runs can be compared byte for byte.
  if (options.fetched_at) catalog.fetched_at = *options.fetched_at;
  if (options.out) {
    Stopwatch clock;
    std::string bytes = catalog_to_json(catalog);
    if (Status status = write_atomic(*options.out, bytes); !status.ok()) return fail_with(status.error());
    print_figure("write_ms", clock.ms(), "ms");
  }
  std::fflush(stdout);
  return 0;
}

int run_m3u_bench(int argc, char** argv) {
  auto options = parse_bench_options(argc, argv, 1, "m3u FILE");
  if (!options) return fail_with(options.error());

  // Read as a load reads a playlist file: into large-page memory that the
  // parser gives back as it goes.
  Stopwatch total;
  const std::string& path = options->arguments[0];
  platform::ReadFailure failure;
  auto bytes = platform::read_whole_file_into_buffer(path, 0, &failure);
  if (!bytes) return fail_with("Cannot read " + path + ": " + failure.message);
  uint64_t input_bytes = bytes->size();
  // Timed from total's start, so read_ms covers only the file read.
  print_figure("read_ms", total.ms(), "ms");

  // Each round decodes and parses a fresh copy, as a load would. The first
  // round runs on fresh memory like a load; later ones reuse the heap.
  Catalog catalog;
  std::vector<double> rounds;
  std::vector<double> cpu_rounds;
  for (int round = 0; round < options->repeat; ++round) {
    platform::InputBuffer copy;
    // With --repeat 3, rounds 0 and 1 parse copies and round 2 takes the original buffer, so the
    // last round pays for no copy.
    if (round + 1 < options->repeat) {
      copy = platform::InputBuffer::copy_of(std::string_view(bytes->data(), bytes->size()), 0);
    } else {
      copy = std::move(*bytes);
    }
    // Freeing the previous round's catalogue here keeps that cost outside the timed part.
    catalog = Catalog{};
    Stopwatch clock;
    double cpu_start = process_cpu_ms();
    // parse_m3u takes the buffer by move and consumes it.
    catalog = parse_m3u(std::move(copy));
    rounds.push_back(clock.ms());
    cpu_rounds.push_back(process_cpu_ms() - cpu_start);
  }
  print_rounds("parse_ms", rounds);
  print_rounds("parse_cpu_ms", cpu_rounds);
  print_figure("total_ms", total.ms(), "ms");
  print_catalog_figures(catalog, input_bytes);
  return finish_bench(catalog, *options);
}

namespace {

Result<Catalog> load_cache_file(const std::string& path, uint64_t& input_bytes) {
  platform::ReadFailure failure;
  // The buffer gets simdjson's padding, which the cache parser reads past the end of the data.
  auto bytes = platform::read_whole_file_into_buffer(path, simdjson::SIMDJSON_PADDING, &failure);
  if (!bytes) return fail("Cannot read " + path + ": " + failure.message);
  // Written on each call; every round reads the same file, so the value does not change between
  // rounds.
  input_bytes = bytes->size();
  auto catalog = read_catalog(std::move(*bytes));
  if (!catalog) return fail(path + " is not a catalogue cache: " + catalog.error());
  return catalog;
}

}  // namespace

int run_cache_bench(int argc, char** argv) {
  auto options = parse_bench_options(argc, argv, 1, "cache FILE");
  if (!options) return fail_with(options.error());

  Stopwatch total;
  uint64_t input_bytes = 0;
  // Result has no empty state, so it starts as a failure.
  Result<Catalog> catalog = fail("");
  std::vector<double> rounds;
  std::vector<double> cpu_rounds;
  for (int round = 0; round < options->repeat; ++round) {
    // Dropping the previous catalogue before the stopwatch starts keeps its freeing out of the
    // round's time.
    catalog = fail("");
    Stopwatch clock;
    double cpu_start = process_cpu_ms();
    catalog = load_cache_file(options->arguments[0], input_bytes);
    // A failed round ends the whole run with exit code 1.
    if (!catalog) return fail_with(catalog.error());
    rounds.push_back(clock.ms());
    cpu_rounds.push_back(process_cpu_ms() - cpu_start);
  }
  print_rounds("load_ms", rounds);
  print_rounds("load_cpu_ms", cpu_rounds);
  print_figure("total_ms", total.ms(), "ms");
  print_catalog_figures(*catalog, input_bytes);
  return finish_bench(*catalog, *options);
}

int run_search_bench(int argc, char** argv) {
  auto options = parse_bench_options(argc, argv, 2, "search FILE QUERY");
  if (!options) return fail_with(options.error());

  Stopwatch total;
  uint64_t input_bytes = 0;
  auto catalog = load_cache_file(options->arguments[0], input_bytes);
  if (!catalog) return fail_with(catalog.error());
  print_figure("load_ms", total.ms(), "ms");

  // Built once when a catalogue arrives, as the program does.
  Stopwatch indexing;
  // Sections and indexes share positions, so indexes[i] belongs to sections[i].
  const Section* sections[] = {&catalog->live, &catalog->movies, &catalog->series};
  std::vector<SearchIndex> indexes;
  // Built once, outside the rounds, so search_ms covers only the query preparation and the
  // matching.
  for (const Section* section : sections) indexes.push_back(build_search_index(section->items));
  print_figure("search_index_ms", indexing.ms(), "ms");

  size_t matches = 0;
  std::vector<double> rounds;
  for (int round = 0; round < options->repeat; ++round) {
    Stopwatch clock;
    // Preparing the query is counted in each round, as it is in the program.
    std::string query = prepare_query(options->arguments[1]);
    // Reset each round, so the printed count is that of the last round.
    matches = 0;
    for (size_t i = 0; i < std::size(sections); ++i) {
      matches += matching_item_indices(sections[i]->items, indexes[i], nullptr, query).size();
    }
    rounds.push_back(clock.ms());
  }
  print_rounds("search_ms", rounds);
  print_figure("matches", static_cast<double>(matches), "items");
  print_figure("total_ms", total.ms(), "ms");
  print_catalog_figures(*catalog, input_bytes);
  return finish_bench(*catalog, *options);
}

}  // namespace kerno

int main(int argc, char** argv) {
  // The heap set up as the program sets up its own, so the figures are taken on the program's heap.
  kerno::platform::set_up_program_heap(argv);
  const char* usage = "usage: kerno-bench m3u FILE | cache FILE | search FILE QUERY | xtream DIR | load FILE|URL "
                      "[--out FILE] [--fetched-at N] [--repeat N]\n";
  // Exit code 2 for usage errors; the benches themselves return 1 on failure.
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string_view command = argv[1];
  // Each sub-command sees its own name as argv[0].
  if (command == "m3u") return kerno::run_m3u_bench(argc - 1, argv + 1);
  if (command == "cache") return kerno::run_cache_bench(argc - 1, argv + 1);
  if (command == "search") return kerno::run_search_bench(argc - 1, argv + 1);
  if (command == "xtream") return kerno::run_xtream_bench(argc - 1, argv + 1);
  if (command == "load") return kerno::run_load_bench(argc - 1, argv + 1);
  // An unknown sub-command also ends with the usage line and exit code 2.
  std::fputs(usage, stderr);
  return 2;
}
