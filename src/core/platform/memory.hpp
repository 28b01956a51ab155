#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace kerno::platform {

// Saves thousands of page faults when a large catalogue is built; only a hint.
void advise_large_pages(void* data, size_t bytes);

// From 2 MiB up, blocks start on a large-page boundary and ask for large pages: a few faults rather than one per 4 KiB.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    constexpr size_t kLargePage = size_t{2} << 20;
    if (count > (SIZE_MAX - kLargePage) / sizeof(T)) throw std::bad_alloc();
    size_t bytes = count * sizeof(T);
    void* data = nullptr;
    if (bytes >= kLargePage) {
      bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
      data = std::aligned_alloc(kLargePage, bytes);
      if (data) advise_large_pages(data, bytes);
    } else {
      data = std::malloc(bytes ? bytes : 1);
    }
    if (!data) throw std::bad_alloc();
    return static_cast<T*>(data);
  }
  void deallocate(T* data, size_t) noexcept { std::free(data); }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

// The whole pages inside the block go back to the system and read as zero afterwards: for a reader done with the
// front of a large InputBuffer it still holds.
void give_back_pages(void* data, size_t bytes);

// At least one; fewer than the machine has when the process is confined to some.
size_t usable_processors();

// The program's heap, set up once, first thing in main, before any thread; the benchmarks call it as well, so their
// figures are the program's. In order:
// - A large catalogue touches hundreds of megabytes of fresh memory, and on some systems (virtual machines above
//   all) small-page faults cost more than the work. The C library reads its large-page setting only at start, so
//   the program restarts itself with it (the `kerno` launcher sets it before the first start; a setting of the
//   user's wins). Then `forget_own_heap_setting`.
// - Each time a block it mapped on its own is freed, the C library raises the size from which it maps blocks, up to
//   32 MiB: a player's pictures and packet buffers of a megabyte and more then come from its heaps, where those of
//   a stopped stream stay scattered among blocks still in use (after 150 quick changes between HLS channels at
//   1280x720, 28-40 MiB more stayed resident). A fixed size keeps every block of `kMappedBlockBytes` and more
//   mapped on its own, so freeing it gives its memory back at once. Fixing it also stops the heaps' free tops from
//   growing with it, so they are kept up to `kKeptHeapTopBytes`: given back at the default 128 KiB, they were taken
//   again at once, and each channel change took about 60 ms longer.
// - `prepare_interface_heap(kInterfaceHeapBytes)`.
inline constexpr size_t kMappedBlockBytes = size_t{1} << 20;
inline constexpr size_t kKeptHeapTopBytes = size_t{32} << 20;
inline constexpr size_t kInterfaceHeapBytes = size_t{24} << 20;
void set_up_program_heap(char** argv);

// The C library keeps freed memory for reuse, much of it in the heaps of threads that have ended: a stopped stream's
// demuxer and decoders leave tens of megabytes there, and quick channel changes pile them up. This gives the free
// whole pages back to the system, all but `kKeptHeapTopBytes` at the main heap's top, which the interface thread
// would otherwise fault in again at once (24 MiB taken again: 1.5 ms kept, 120-141 ms given back). It holds each
// heap in turn while it walks it, so it runs on a job, and only once changes settle.
void give_back_free_heap();

// Part of `set_up_program_heap`: the programs this one starts (other players, the system's opener) get the user's C
// library settings, without the one added for this program.
void forget_own_heap_setting();

// Part of `set_up_program_heap`. The interface thread's heap grows by about 20 MB before its first frame shows (the
// GL driver, the toolkit's fonts, the shader compiler), and with large pages it zeroes each new 2 MiB as it first
// touches it. On a virtual machine that costs least before anything else runs: beside the catalogue's readers and
// the window system's start each fault waits on the others, on the way to the first frame. This makes about
// `bytes` of free room in that heap and touches it in now. Returns the room's pages (empty where the C library's
// heap is not known, or no room could be made).
struct HeapRoom {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};
HeapRoom prepare_interface_heap(size_t bytes);

// The environment variable the C library's settings are read from, and the one that notes what a start appended.
inline constexpr const char* kHeapSettingVariable = "GLIBC_TUNABLES";
inline constexpr const char* kAddedHeapSettingVariable = "KERNO_ADDED_TUNABLES";
// What to append to `current` (its value, "name=value" joined by ':'): the large-page setting with its separator,
// or nothing when the user's value names it.
std::string heap_setting_to_add(std::string_view current);
// `current` without `added` at its end; nullopt when it doesn't end so (someone changed it since).
std::optional<std::string> without_added_heap_setting(std::string_view current, std::string_view added);

// From 1 MiB on, 2 MiB aligned and asked for large pages. Past `size()`, up to `capacity()`, lies room that readers
// such as the JSON parser may read ahead into.
class InputBuffer {
 public:
  InputBuffer() = default;
  InputBuffer(InputBuffer&& other) noexcept;
  InputBuffer& operator=(InputBuffer&& other) noexcept;
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;
  ~InputBuffer();

  // Zero-filled, with at least `spare` bytes of room after; throws std::bad_alloc when the memory cannot be had.
  static InputBuffer with_size(size_t size, size_t spare);
  static InputBuffer copy_of(std::string_view bytes, size_t spare);

  char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Within the capacity; the room stays as it is.
  void set_size(size_t size);
  // The buffer then holds only the first `keep` bytes, content and room alike.
  void release_after(size_t keep);

 private:
  void release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t mapped_ = 0;  // bytes mapped at data_ (0: heap memory)
};

}  // namespace kerno::platform
