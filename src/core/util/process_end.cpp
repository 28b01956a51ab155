/*
 * Flushes every C stream, then quits without running static destructors.
 */
#include "util/process_end.hpp"

#include <cstdio>
#include <cstdlib>

namespace kerno {

void end_process(int status) {
  std::fflush(nullptr);
  std::quick_exit(status);
}

}  // namespace kerno
