#pragma once
// Hints to the operating system about how memory will be used, and the
// buffers large inputs are read into.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

namespace kerno::platform {

// Asks for large pages behind a big block that is about to be filled, which
// saves thousands of page faults when a large catalogue is built. Only a
// hint: nothing changes when the system cannot follow it.
void advise_large_pages(void* data, size_t bytes);

// An allocator for a builder's large working arrays: from 2 MiB up they start
// on a large-page boundary and ask for large pages, so that filling them
// costs a few faults rather than one per 4 KiB.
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

// Gives the memory of the whole pages inside the block back to the system;
// the bytes there read as zero afterwards. For a reader done with the front
// of a large InputBuffer it still holds.
void give_back_pages(void* data, size_t bytes);

// Processors this process may run on (at least one): fewer than the machine
// has when it is confined to some.
size_t usable_processors();

// Restarts the program once, early in main and before any thread exists, with
// the C library told to back its heap with large pages. Opening a large
// catalogue touches a few hundred megabytes of fresh memory, and on some
// systems (virtual machines above all) small-page faults then cost more than
// the work itself. Returns only when no restart happens (already done, or not
// possible here); the program then simply goes on with small pages.
void restart_with_large_page_heap(char** argv);

// A block of bytes for a whole input file: from 1 MiB on it is 2 MiB aligned
// and asked for large pages, so filling it costs a few faults instead of
// thousands. `size()` bytes are the content; past them, up to `capacity()`,
// lies room that readers such as the JSON parser may read ahead into. Moves
// only; an empty buffer holds nothing.
class InputBuffer {
 public:
  InputBuffer() = default;
  InputBuffer(InputBuffer&& other) noexcept;
  InputBuffer& operator=(InputBuffer&& other) noexcept;
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;
  ~InputBuffer();

  // A zero-filled buffer of `size` bytes with at least `spare` bytes of room
  // after them; throws std::bad_alloc when the memory cannot be had.
  static InputBuffer with_size(size_t size, size_t spare);
  // A buffer holding a copy of `bytes`, the same way.
  static InputBuffer copy_of(std::string_view bytes, size_t spare);

  char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Moves the end of the content within the capacity (the room stays as it is).
  void set_size(size_t size);
  // Gives the memory after the first `keep` bytes back to the system; the
  // buffer then holds only those bytes (content and room alike).
  void release_after(size_t keep);

 private:
  void release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t mapped_ = 0;  // bytes mapped at data_ (0: heap memory)
};

}  // namespace kerno::platform
