// Poster and logo bytes from any host: they decode to a picture within the
// poster box, or to no picture, and nothing else happens.
#include "fuzz_input.hpp"
#include "images/image_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::span<const unsigned char> bytes(data, size);
  const std::optional<std::pair<int, int>> header = image_header_size(bytes);
  const std::optional<DecodedImage> poster = decode_poster(bytes);
  if (!poster) return 0;
  if (!header || header->first > kMaxImageSide || header->second > kMaxImageSide) fuzz::fail();
  if (poster->width < 1 || poster->height < 1 || poster->width > kPosterBox || poster->height > kPosterBox ||
      poster->pixels.size() != static_cast<size_t>(poster->width) * static_cast<size_t>(poster->height) * 4)
    fuzz::fail();
  return 0;
}
