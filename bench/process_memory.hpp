#pragma once
// What the process holds in memory, for the benchmarks' figures (Linux).

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace kerno::bench {

// Bytes resident now: pages really touched, not address space reserved.
inline double resident_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  if (read != 2) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The most the process has held resident so far.
inline double peak_resident_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;  // KiB on Linux
}

}  // namespace kerno::bench
