#include "platform/memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

void give_back_pages(void* data, size_t bytes) {
  const auto kPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto start = reinterpret_cast<uintptr_t>(data);
  uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  uintptr_t last = (start + bytes) & ~(kPage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

HeapRoom prepare_interface_heap(size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
  // Blocks under glibc's first mapping threshold (128 KiB) come from the heap, one after the other. Freed, they join
  // into one free block that the interface thread's allocations are then cut from; the last stays taken for the
  // process's life, so that the room doesn't join the heap's top and go back to the system. (One large block would
  // first need a larger mapping threshold, and that kept the readers' freed memory: 16 MB more resident.)
  constexpr size_t kBlock = size_t{120} << 10;
  std::vector<void*> blocks;
  blocks.reserve(bytes / kBlock);
  for (size_t i = 0; i < bytes / kBlock; ++i) {
    void* block = std::malloc(kBlock);
    if (block == nullptr) break;
    blocks.push_back(block);
  }
  if (blocks.size() < 2) {
    for (void* block : blocks) std::free(block);
    return {};
  }
  const auto first_block = reinterpret_cast<uintptr_t>(blocks.front());
  const auto last_block = reinterpret_cast<uintptr_t>(blocks.back());
  for (size_t i = 0; i + 1 < blocks.size(); ++i) std::free(blocks[i]);
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = (first_block + page - 1) & ~(page - 1);
  const uintptr_t last = last_block & ~(page - 1);
  if (last <= first || last - first > bytes) return {};
  // Touching in never changes what a page holds (with large pages the blocks' headers did most of it already).
  if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) != 0) return {};
  return {first, last};
#else
  (void)bytes;
  return {};
#endif
}

void give_back_free_heap() {
#if defined(__GLIBC__)
  ::malloc_trim(kKeptHeapTopBytes);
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

std::string heap_setting_to_add(std::string_view current) {
  // As main/large_page_launcher.c.
  constexpr std::string_view kName = "glibc.malloc.hugetlb";
  if (current.find(kName) != std::string_view::npos) return {};  // the user's own value wins
  return std::string(current.empty() ? "" : ":") + std::string(kName) + "=1";
}

std::optional<std::string> without_added_heap_setting(std::string_view current, std::string_view added) {
  if (added.empty() || !current.ends_with(added)) return std::nullopt;
  return std::string(current.substr(0, current.size() - added.size()));
}

void forget_own_heap_setting() {
  const char* added = std::getenv(kAddedHeapSettingVariable);
  if (!added) return;
  const char* current = std::getenv(kHeapSettingVariable);
  if (auto users = without_added_heap_setting(current ? current : "", added)) {
    if (users->empty()) {
      ::unsetenv(kHeapSettingVariable);
    } else {
      ::setenv(kHeapSettingVariable, users->c_str(), 1);
    }
  }
  ::unsetenv(kAddedHeapSettingVariable);
}

namespace {

// Returns when no restart happens.
void restart_with_large_page_heap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  const char* current = std::getenv(kHeapSettingVariable);
  const std::string added = heap_setting_to_add(current ? current : "");
  if (added.empty()) return;  // set, by a start before this one or by the user
  const std::string settings = (current ? current : "") + added;
  if (::setenv(kHeapSettingVariable, settings.c_str(), 1) != 0) return;
  if (::setenv(kAddedHeapSettingVariable, added.c_str(), 1) == 0) ::execv("/proc/self/exe", argv);
  // The restart failed: carry on, and don't leave the settings for programs this one starts.
  if (current) {
    ::setenv(kHeapSettingVariable, current, 1);
  } else {
    ::unsetenv(kHeapSettingVariable);
  }
  ::unsetenv(kAddedHeapSettingVariable);
#else
  (void)argv;
#endif
}

void keep_large_blocks_mapped() {
#if defined(__GLIBC__)
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockBytes));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptHeapTopBytes));
#endif
}

}  // namespace

void set_up_program_heap(char** argv) {
  restart_with_large_page_heap(argv);
  forget_own_heap_setting();
  keep_large_blocks_mapped();
  prepare_interface_heap(kInterfaceHeapBytes);
}

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kSmallPage = size_t{4} << 10;
// Below this a buffer comes from the heap: a large page would be mostly empty.
constexpr size_t kMappedFrom = size_t{1} << 20;

size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

InputBuffer::InputBuffer(InputBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

InputBuffer& InputBuffer::operator=(InputBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

InputBuffer::~InputBuffer() { release(); }

void InputBuffer::release() {
  if (mapped_ > 0) {
    ::munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = mapped_ = 0;
}

InputBuffer InputBuffer::with_size(size_t size, size_t spare) {
  InputBuffer buffer;
  size_t wanted = size + spare;
  if (wanted < size) throw std::bad_alloc();
  if (wanted < kMappedFrom) {
    buffer.data_ = static_cast<char*>(std::calloc(wanted > 0 ? wanted : 1, 1));
    if (!buffer.data_) throw std::bad_alloc();
    buffer.capacity_ = wanted;
  } else {
    // One large page more, its ends cut off, leaves a block that starts on a large-page boundary.
    size_t length = round_up(wanted, kLargePage);
    void* mapped = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = round_up(start, kLargePage);
    if (aligned > start) ::munmap(mapped, aligned - start);
    size_t tail = kLargePage - (aligned - start);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    buffer.data_ = reinterpret_cast<char*>(aligned);
    buffer.capacity_ = length;
    buffer.mapped_ = length;
#ifdef MADV_HUGEPAGE
    ::madvise(buffer.data_, length, MADV_HUGEPAGE);
#endif
  }
  buffer.size_ = size;
  return buffer;
}

InputBuffer InputBuffer::copy_of(std::string_view bytes, size_t spare) {
  InputBuffer buffer = with_size(bytes.size(), spare);
  if (!bytes.empty()) std::memcpy(buffer.data_, bytes.data(), bytes.size());
  return buffer;
}

void InputBuffer::set_size(size_t size) { size_ = size < capacity_ ? size : capacity_; }

void InputBuffer::release_after(size_t keep) {
  if (keep >= capacity_) return;
  if (mapped_ > 0) {
    size_t kept = round_up(keep, kSmallPage);
    if (kept == 0) {
      release();
      return;
    }
    if (kept < mapped_) ::munmap(data_ + kept, mapped_ - kept);
    mapped_ = kept < mapped_ ? kept : mapped_;
  }
  capacity_ = keep;
  if (size_ > keep) size_ = keep;
}

}  // namespace kerno::platform
