#include "platform/memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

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

}  // namespace kerno::platform
