#include "platform/memory.hpp"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace kerno::platform {

void advise_large_pages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only whole 2 MiB pages inside the block can be large pages.
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  auto start = reinterpret_cast<uintptr_t>(data);
  uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  uintptr_t last = (start + bytes) & ~(kLargePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

size_t usable_processors() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<size_t>(count);
  }
#endif
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<size_t>(online) : 1;
}

void restart_with_large_page_heap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  constexpr const char* kTunable = "glibc.malloc.hugetlb";
  const char* current = std::getenv("GLIBC_TUNABLES");
  std::string tunables = current ? current : "";
  if (tunables.find(kTunable) != std::string::npos) return;  // set, by us or by the user
  if (!tunables.empty()) tunables += ':';
  tunables += std::string(kTunable) + "=1";
  if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // The restart failed: carry on as we are, and don't leave the setting for
  // programs this one starts.
  if (current) {
    ::setenv("GLIBC_TUNABLES", current, 1);
  } else {
    ::unsetenv("GLIBC_TUNABLES");
  }
#else
  (void)argv;
#endif
}

}  // namespace kerno::platform
