#pragma once
// Large input files (playlists, cached catalogues) read into memory of their
// own: 2 MiB aligned and asked for large pages, so that filling tens of
// megabytes costs a few dozen page faults instead of thousands.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files.hpp"

namespace kerno::platform {

// A block of bytes followed by at least `kInputPadding` zero bytes (parsers
// may read a little past the end). Move-only; freed with the object.
class InputBuffer {
 public:
  static constexpr size_t kInputPadding = 64;

  InputBuffer() = default;
  // `size` bytes, all zero.
  explicit InputBuffer(size_t size);
  InputBuffer(InputBuffer&& other) noexcept;
  InputBuffer& operator=(InputBuffer&& other) noexcept;
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;
  ~InputBuffer();

  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // Keeps the first `size` bytes (at most the current size).
  void shrink(size_t size);

  // Gives the memory of the whole pages inside [from, to) back to the system
  // while the rest stays: the bytes there read as zero afterwards. For a
  // parser that is done with the front of its input.
  void release(size_t from, size_t to);

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
};

// The whole content of a file in an InputBuffer; the failure says why it
// could not be read (as read_whole_file).
std::optional<InputBuffer> read_input_file(const std::filesystem::path& path, ReadFailure* failure = nullptr);

}  // namespace kerno::platform
