#pragma once
// Decoding posters, logos and the brand images: JPEG through libjpeg(-turbo),
// PNG through libspng, GIF (first frame) through giflib, WebP through libwebp
// and uncompressed BMP through a small reader of our own. Every poster comes
// from a provider's host, so only decoders that are fuzzed continuously see
// its bytes. Runs on the loader's workers, never on the interface thread.
//
// A poster costs what a poster costs. Each decoder reads its header first and
// works out from it the memory the decode will need: more than
// kMaxDecodeMemory is refused, the rest is reserved from a budget that every
// poster decode in flight shares (a decode waits while it is spent). A header
// that promises more than the file's data can hold is refused before anything
// large is made, and posters are reduced to the box as their rows arrive, so
// a large image never exists at full size.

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

// Images from any host are refused before decoding when their header
// declares a side longer than this (a small file can declare a huge canvas).
inline constexpr int kMaxImageSide = 4096;
// The most memory one decode may need: the decoder's state (a progressive
// JPEG keeps every coefficient of the image until its last scan) and the
// picture it builds. A larger need is refused before it is spent.
inline constexpr std::size_t kMaxDecodeMemory = std::size_t{32} << 20;
// What all poster decodes in flight may hold together: three at the largest.
inline constexpr std::size_t kPosterDecodeBudget = std::size_t{96} << 20;
// A JPEG of more scans than this is refused (each scan may go over the whole
// image again); encoders write about ten, twenty for CMYK.
inline constexpr int kMaxJpegScans = 40;
// Decoded posters are reduced to fit this box.
inline constexpr int kPosterBox = 320;

// Bytes reserved by the decodes in flight. A reservation waits, first come
// first served, until it fits beside the others.
class DecodeBudget {
 public:
  explicit DecodeBudget(std::size_t bytes) : total_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  // Held bytes, given back when it goes.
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
  // Reservations waiting for room.
  std::size_t waiting() const;
  // The most that was reserved at once.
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

// The budget of every poster decode in the process.
DecodeBudget& poster_decode_budget();

// The width and height the header declares, read by the format's own
// decoder; none when the format is not recognised or the header is broken.
std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes);

// Decodes an image of any supported format at its full size (brand images
// and the window icon: no budget is taken); none when the bytes do not
// decode, the header declares a side above kMaxImageSide or the decode would
// need more than kMaxDecodeMemory.
std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes);

// The size that fits width × height into box × box with the aspect ratio
// kept; sizes within the box stay as they are.
std::pair<int, int> fit_into_box(int width, int height, int box);

// Box-averaged reduction (each target pixel is the mean of the source pixels
// it covers). The target is not larger than the source.
DecodedImage reduce_image(const DecodedImage& image, int width, int height);

// Decodes and reduces to fit kPosterBox (the pixels of reduce_image), within
// `budget`. A large JPEG is decoded at 1/2, 1/4 or 1/8 of its size when that
// still covers the box; WebP is scaled by its decoder.
std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes, DecodeBudget& budget);
// The same within poster_decode_budget().
std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes);

}  // namespace kerno
