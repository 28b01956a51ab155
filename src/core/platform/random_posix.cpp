/*
 * Fills a buffer with random bytes from getrandom, and falls back to reading /dev/urandom when
 * getrandom fails. Both loop over short results and retry on EINTR.
 */
#include "platform/random.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace kerno::platform {

namespace {

bool fill_from_getrandom(std::span<uint8_t> bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    // Flags 0 draw from the urandom source, blocking only until the kernel's pool is first
    // initialised.
    ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

bool fill_from_urandom(std::span<uint8_t> bytes) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t filled = 0;
  bool ok = true;
  while (filled < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    // A read of zero bytes means the device ended before the buffer was full, which counts as
    // failure.
    if (got <= 0) {
      ok = false;
      break;
    }
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool fill_random_bytes(std::span<uint8_t> bytes) {
  // Older kernels lack getrandom; /dev/urandom is the same generator.
  return fill_from_getrandom(bytes) || fill_from_urandom(bytes);
}

}  // namespace kerno::platform
