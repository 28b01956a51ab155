// The main of the benchmarks built on Google Benchmark: the program's heap first, so that their figures are the
// program's.

#include <benchmark/benchmark.h>

#include "platform/memory.hpp"

int main(int argc, char** argv) {
  kerno::platform::set_up_program_heap(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
