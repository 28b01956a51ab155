/*
 * Input buffers live in anonymous private mappings, which start zeroed, so the padding after the
 * data is zero too. Buffers of 2 MiB or more are aligned to a 2 MiB boundary and offered large
 * pages. read_input_file sizes its buffer from fstat plus one byte, doubles it if the file keeps
 * growing, and finally shrinks it to the bytes read.
 */
#include "platform/input_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/memory.hpp"

namespace kerno::platform {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;

// Rounds up to a multiple of `step`: round_up(5000, 4096) is 8192.
size_t round_up(size_t value, size_t step) { return (value + step - 1) / step * step; }

}  // namespace

InputBuffer::InputBuffer(size_t size) {
  // Below a large page alignment buys nothing; above, the mapping gets room to
  // start its data on a 2 MiB boundary.
  const bool large = size + kInputPadding >= kLargePage;
  // A 3 MiB size gives needed 4 MiB and mapped 6 MiB, enough for a 4 MiB run starting at a 2 MiB
  // boundary; a 100-byte size maps one 4096-byte page.
  const size_t needed = round_up(size + kInputPadding, large ? kLargePage : kSmallPage);
  const size_t mapped = needed + (large ? kLargePage : 0);
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(mapping);
  // Only the data pointer is moved to the boundary; mapping_ keeps the mapping's own start,
  // because munmap needs it.
  if (large) start = (start + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
  mapping_ = mapping;
  mapping_size_ = mapped;
  data_ = reinterpret_cast<char*>(start);
  size_ = size;
  if (large) advise_large_pages(data_, needed);
}

InputBuffer::InputBuffer(InputBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mapping_size_(std::exchange(other.mapping_size_, 0)) {}

// The buffer's own mapping is released before it takes the other's, and the other is left empty so
// its destructor unmaps nothing.
InputBuffer& InputBuffer::operator=(InputBuffer&& other) noexcept {
  if (this != &other) {
    if (mapping_) ::munmap(mapping_, mapping_size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapping_size_ = std::exchange(other.mapping_size_, 0);
  }
  return *this;
}

InputBuffer::~InputBuffer() {
  if (mapping_) ::munmap(mapping_, mapping_size_);
}

void InputBuffer::shrink(size_t size) {
  if (size >= size_) return;
  // The padding must read as zero again.
  std::memset(data_ + size, 0, std::min(size_ - size, kInputPadding));
  size_ = size;
}

void InputBuffer::release(size_t from, size_t to) {
  to = std::min(to, size_);
  // Only whole pages inside the range are dropped: from 100 to 9000 gives first 4096 and last
  // 8192, one page.
  size_t first = round_up(from, kSmallPage);
  size_t last = to / kSmallPage * kSmallPage;
  if (!data_ || last <= first) return;
  // Anonymous private memory reads back as zeros once dropped.
  ::madvise(data_ + first, last - first, MADV_DONTNEED);
}

std::optional<InputBuffer> read_input_file(const std::filesystem::path& path, ReadFailure* failure) {
  auto report = [&](int error) -> std::optional<InputBuffer> {
    if (failure) {
      // Only `missing` and `message` are filled; a file that is not regular is reported with the
      // EISDIR text.
      failure->missing = error == ENOENT;
      failure->message = std::strerror(error);
    }
    return std::nullopt;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return report(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return report(errno);
  if (!S_ISREG(info.st_mode)) return report(EISDIR);

  // One byte more than the size, so that a file that grew meanwhile shows.
  InputBuffer buffer(static_cast<size_t>(info.st_size) + 1);
  size_t filled = 0;
  while (true) {
    // A 10-byte file gets 11 bytes; the next read returns 0 and the loop ends with 10 filled. Had
    // 11 been filled, the file grew, and the buffer would double to 22.
    if (filled == buffer.size()) {
      // It grew: move to a buffer twice as large and read on.
      InputBuffer bigger(buffer.size() * 2);
      std::memcpy(bigger.data(), buffer.data(), filled);
      buffer = std::move(bigger);
    }
    ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return report(errno);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  // Shrinking zeroes the unused bytes after the content again, so the padding rule holds.
  buffer.shrink(filled);
  return buffer;
}

}  // namespace kerno::platform
