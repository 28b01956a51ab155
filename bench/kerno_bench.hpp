#pragma once
// Pieces shared by the sub-commands of kerno-bench: options, file reading,
// timing and the "name: value unit" figures.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "util/result.hpp"

namespace kerno {

struct BenchOptions {
  std::vector<std::string> arguments;  // what is left after the options
  std::optional<std::string> out;      // --out FILE: write the catalogue in cache form
  std::optional<int64_t> fetched_at;   // --fetched-at N: fix fetched_at for identical output
  int repeat = 1;                      // --repeat N: run the timed part N times
};

// Reads the options that follow the sub-command name (argv[0]).
Result<BenchOptions> parse_bench_options(int argc, char** argv);
// The same, failing with the usage line unless exactly `arguments` are left.
Result<BenchOptions> parse_bench_options(int argc, char** argv, size_t arguments, std::string_view usage);

Result<std::string> read_bench_file(const std::string& path);

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Processor time of the whole process so far (all threads), in ms: steadier
// than wall time on a busy machine.
double process_cpu_ms();

void print_figure(const char* name, double value, const char* unit);
// The first round as `name`, the fastest later one as `name` with "_warm"
// before "_ms".
void print_rounds(const char* name, const std::vector<double>& rounds);
// The item counts of the three sections, the peak resident memory and the
// memory resident now (mostly the catalogue), with their ratios to
// `input_bytes` when that is not 0.
void print_catalog_figures(const Catalog& catalog, uint64_t input_bytes);
// Applies --fetched-at and writes --out; returns the process exit code.
int finish_bench(Catalog& catalog, const BenchOptions& options);

int run_m3u_bench(int argc, char** argv);
int run_cache_bench(int argc, char** argv);
int run_search_bench(int argc, char** argv);
// Builds the catalogue from a folder of saved Xtream Codes answers with the
// code of a live load ("xtream DIR").
int run_xtream_bench(int argc, char** argv);
// One fresh load of an M3U file or address through the program's load job
// ("load FILE|URL"): outcome, time and peak memory.
int run_load_bench(int argc, char** argv);

}  // namespace kerno
