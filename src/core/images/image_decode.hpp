#pragma once
// Posters come from providers' hosts: only continuously fuzzed libraries and our own uncompressed-BMP reader see their
// bytes, on the loader's workers. The memory a decode will need is worked out from its header and reserved from a
// budget (refused above kMaxDecodeMemory); posters are reduced as rows arrive, so none exists at full size.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace kerno {

// 8-bit RGBA with straight alpha, row by row from the top.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4
};

// A small file can declare a huge canvas: a longer side is refused before decoding.
inline constexpr int kMaxImageSide = 4096;
// Per decode, at most: the decoder's state (a progressive JPEG keeps every coefficient to its last scan) and picture.
inline constexpr std::size_t kMaxDecodeMemory = std::size_t{32} << 20;
// What all poster decodes in flight may hold together: three at the largest.
inline constexpr std::size_t kPosterDecodeBudget = std::size_t{96} << 20;
// Each scan may go over the whole image again; encoders write about ten, twenty for CMYK.
inline constexpr int kMaxJpegScans = 40;
inline constexpr int kPosterBox = 320;

// A reservation waits, first come first served, until it fits beside the others.
class DecodeBudget {
 public:
  explicit DecodeBudget(std::size_t bytes) : total_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation();
    std::size_t bytes() const { return bytes_; }

   private:
    friend class DecodeBudget;
    Reservation(DecodeBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    DecodeBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
  };

  // Blocks until `bytes` (at most the whole budget, at least one) fit.
  Reservation reserve(std::size_t bytes);

  std::size_t total() const { return total_; }
  std::size_t waiting() const;
  std::size_t peak() const;

 private:
  void give_back(std::size_t bytes);

  const std::size_t total_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t in_use_ = 0;
  std::size_t peak_ = 0;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

DecodeBudget& poster_decode_budget();

std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes);

// At full size and outside the budget (brand images, the window icon); none when the bytes do not decode, a side
// is above kMaxImageSide or the decode would need more than kMaxDecodeMemory.
std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes);

std::pair<int, int> fit_into_box(int width, int height, int box);

// Each target pixel is the mean of the source pixels it covers; the target is not larger than the source.
DecodedImage reduce_image(const DecodedImage& image, int width, int height);

// Reduced to fit kPosterBox as reduce_image would. A large JPEG is decoded at 1/2, 1/4 or 1/8 of its size when that
// still covers the box; WebP is scaled by its decoder.
std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes, DecodeBudget& budget);
std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes);

}  // namespace kerno
