/*
 * Sniffs an image's format from its first bytes and hands it to one decoder per format. Each
 * decoder reads the declared size and has it refused by within_limit and blank_image before
 * allocating, then fills a zero-initialised RGBA buffer; any failure comes back as an empty
 * optional. The private decode takes a box that only the JPEG path uses, to pick a reduced decode
 * scale. decode_poster runs it, then fit_into_box and reduce_image average the result down to the
 * poster box. image_header_size uses the same dispatch but stops after the header.
 */
#include "images/image_decode.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/decode.h>

namespace kerno {
namespace {

using Bytes = std::span<const unsigned char>;
using Size = std::pair<int, int>;

enum class Format { Unknown, Jpeg, Png, Gif, WebP, Bmp };

Format format_of(Bytes bytes) {
  const auto starts = [bytes](const char* magic, size_t at = 0) {
    const size_t length = std::strlen(magic);
    // The length is checked first, so a short buffer is never read past its end. WebP needs two
    // signatures, one at the start and one at offset 8.
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
  };
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n")) return Format::Png;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  if (starts("RIFF") && starts("WEBP", 8)) return Format::WebP;
  if (starts("BM")) return Format::Bmp;
  return Format::Unknown;
}

bool within_limit(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// An empty image of the given size; the side limit keeps it within kMaxDecodedBytes.
std::optional<DecodedImage> blank_image(int width, int height) {
  if (!within_limit(width, height)) return std::nullopt;
  // At the side limit this is 4096 × 4096 × 4 = 67,108,864 bytes, exactly kMaxDecodedBytes. The
  // vector is zero-filled, so pixels a decoder never writes stay transparent black.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (bytes > kMaxDecodedBytes) return std::nullopt;
  return DecodedImage{width, height, std::vector<uint8_t>(bytes)};
}

// --- JPEG (TurboJPEG) ------------------------------------------------------

using JpegHandle = std::unique_ptr<void, decltype(&tjDestroy)>;

struct JpegHeader {
  int width = 0, height = 0, colorspace = 0;
};

std::optional<JpegHeader> jpeg_header(tjhandle handle, Bytes bytes) {
  JpegHeader header;
  int subsampling = 0;
  // The subsampling is read but not used; colorspace is kept to spot CMYK files.
  if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &header.width,
                          &header.height, &subsampling, &header.colorspace) != 0)
    return std::nullopt;
  return header;
}

// The smallest of 1/8, 1/4, 1/2 and 1 that still covers the box the image
// is fitted into (0: full size).
tjscalingfactor jpeg_scale(int width, int height, int box) {
  tjscalingfactor chosen{1, 1};
  if (box <= 0) return chosen;
  const auto [want_width, want_height] = fit_into_box(width, height, box);
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num != 1 || (f.denom != 2 && f.denom != 4 && f.denom != 8)) continue;
    // TJSCALED rounds up, and the largest denominator that still covers wins. Example: 2000 × 3000
    // into a 320 box wants 213 × 320; 1/8 gives 250 × 375, so 1/8 is chosen. 1000 × 1000 wants 320
    // × 320; 1/4 gives only 250, so 1/2 is chosen.
    if (TJSCALED(width, f) >= want_width && TJSCALED(height, f) >= want_height && f.denom > chosen.denom) chosen = f;
  }
  return chosen;
}

std::optional<DecodedImage> decode_jpeg(Bytes bytes, int box) {
  JpegHandle handle(tjInitDecompress(), &tjDestroy);
  if (!handle) return std::nullopt;
  const std::optional<JpegHeader> header = jpeg_header(handle.get(), bytes);
  // The declared size is checked before anything is allocated or decoded.
  if (!header || !within_limit(header->width, header->height)) return std::nullopt;
  const tjscalingfactor scale = jpeg_scale(header->width, header->height, box);
  // The buffer has the scaled size, and the decode call below is given that same width and height,
  // so it writes exactly into it.
  std::optional<DecodedImage> image = blank_image(TJSCALED(header->width, scale), TJSCALED(header->height, scale));
  if (!image) return std::nullopt;
  // CMYK comes out as CMYK only; it is turned into RGB below.
  const bool cmyk = header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK;
  // LIMITSCANS: a progressive file with thousands of scans is refused rather
  // than decoded for minutes.
  if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), image->pixels.data(),
                    image->width, image->width * 4, image->height, cmyk ? TJPF_CMYK : TJPF_RGBA,
                    TJFLAG_LIMITSCANS) != 0 &&
      tjGetErrorCode(handle.get()) != TJERR_WARNING)
    return std::nullopt;  // a warning (a cut-off file) still leaves a picture, as in a browser
  if (cmyk) {
    // Inverted CMYK as Adobe writes it, the only kind in the wild.
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
      uint8_t* p = image->pixels.data() + i;
      const unsigned k = p[3];
      // Each of the first three bytes is scaled by the fourth, rounded, and taken as red, green
      // and blue. For example, 200 with a fourth byte of 128 gives (25600 + 127) / 255 = 100.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
      p[3] = 255;
    }
  }
  return image;
}

// --- PNG (libspng) ---------------------------------------------------------

using PngContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// `limit_size`: a header declaring more than kMaxImageSide is an error (the
// size is still wanted when only the header is read).
PngContext open_png(Bytes bytes, bool limit_size) {
  PngContext context(spng_ctx_new(0), &spng_ctx_free);
  if (!context) return context;
  // Text and profile chunks are kept in memory by the decoder: bound them
  // (a chunk may not be larger than the memory for all of them).
  if ((limit_size && spng_set_image_limits(context.get(), kMaxImageSide, kMaxImageSide) != 0) ||
      spng_set_chunk_limits(context.get(), size_t{8} << 20, size_t{16} << 20) != 0 ||
      spng_set_png_buffer(context.get(), bytes.data(), bytes.size()) != 0)
    context.reset();
  return context;
}

std::optional<Size> png_size(Bytes bytes) {
  // Opened without the side limit, so an oversized header still reports its size.
  PngContext context = open_png(bytes, false);
  spng_ihdr ihdr{};
  if (!context || spng_get_ihdr(context.get(), &ihdr) != 0) return std::nullopt;
  return Size{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height)};
}

std::optional<DecodedImage> decode_png(Bytes bytes) {
  PngContext context = open_png(bytes, true);
  spng_ihdr ihdr{};
  if (!context || spng_get_ihdr(context.get(), &ihdr) != 0) return std::nullopt;
  std::optional<DecodedImage> image = blank_image(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
  size_t size = 0;
  // The library's RGBA size must equal the buffer's width × height × 4; otherwise the image is
  // refused.
  if (!image || spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size) != 0 || size != image->pixels.size())
    return std::nullopt;
  // SPNG_DECODE_TRNS turns a tRNS chunk's transparency into alpha.
  if (spng_decode_image(context.get(), image->pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
    return std::nullopt;
  return image;
}

// --- GIF (giflib), first frame ---------------------------------------------

struct GifSource {
  Bytes bytes;
  size_t at = 0;
};

int read_gif(GifFileType* gif, GifByteType* into, int wanted) {
  GifSource& source = *static_cast<GifSource*>(gif->UserData);
  // Copies what is asked, or whatever remains when less is left; a negative request copies
  // nothing. The count actually copied is returned.
  const size_t count = std::min(static_cast<size_t>(std::max(wanted, 0)), source.bytes.size() - source.at);
  std::memcpy(into, source.bytes.data() + source.at, count);
  source.at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

GifFile open_gif(GifSource& source) {
  // giflib keeps a pointer to source for later reads, so source must outlive the returned handle.
  int error = 0;
  return GifFile(DGifOpen(&source, &read_gif, &error));
}

std::optional<DecodedImage> decode_gif(Bytes bytes) {
  GifSource source{bytes};
  GifFile gif = open_gif(source);
  if (!gif) return std::nullopt;
  // Set by a graphic control extension ahead of the frame; -1 means no colour is transparent.
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) return std::nullopt;  // no frame at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) return std::nullopt;
      // Graphic control: flags, delay, then the transparent colour index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      // The remaining sub-blocks are read to the end, so the next record type is read at a record
      // boundary.
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return std::nullopt;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return std::nullopt;
    if (DGifGetImageDesc(gif.get()) != GIF_OK) return std::nullopt;
    const GifImageDesc& frame = gif->Image;
    // Only the first image record is decoded, and its declared size and offsets are checked before
    // any allocation.
    if (!within_limit(frame.Width, frame.Height) || frame.Left < 0 || frame.Top < 0) return std::nullopt;
    // A canvas of 0 × 0 (some encoders write it) takes the frame's size.
    const int canvas_width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int canvas_height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    std::optional<DecodedImage> image = blank_image(canvas_width, canvas_height);
    // The frame's own colour map wins over the global one; with neither, the file is refused.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!image || !colors || !colors->Colors) return std::nullopt;
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Interlaced frames arrive in four passes of rows.
    static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    // Example for 10 interlaced rows: pass 0 reads rows 0 and 8, pass 1 row 4, pass 2 rows 2 and
    // 6, pass 3 rows 1, 3, 5, 7 and 9.
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = frame.Interlace ? kPassStart[pass] : 0, step = frame.Interlace ? kPassStep[pass] : 1;
      for (int row = start; row < frame.Height; row += step) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return std::nullopt;
        const int y = frame.Top + row;
        // Rows below the canvas are still read, so the decoder stays in step, and then dropped.
        // Columns past the right edge are cut in the loop below.
        if (y >= canvas_height) continue;
        for (int column = 0; column < frame.Width && frame.Left + column < canvas_width; ++column) {
          const int index = line[static_cast<size_t>(column)];
          if (index == transparent || index >= colors->ColorCount) continue;  // stays transparent
          const GifColorType& color = colors->Colors[index];
          uint8_t* p = image->pixels.data() + (static_cast<size_t>(y) * canvas_width + frame.Left + column) * 4;
          p[0] = color.Red, p[1] = color.Green, p[2] = color.Blue, p[3] = 255;
        }
      }
    }
    // Later frames are never read.
    return image;
  }
}

std::optional<Size> gif_size(Bytes bytes) {
  GifSource source{bytes};
  GifFile gif = open_gif(source);
  if (!gif) return std::nullopt;
  // The logical screen size as declared, which can be 0 × 0, unlike the canvas that decode_gif
  // builds.
  return Size{gif->SWidth, gif->SHeight};
}

// --- WebP (libwebp) --------------------------------------------------------

std::optional<Size> webp_size(Bytes bytes) {
  int width = 0, height = 0;
  // WebPGetInfo returns zero when the header does not parse.
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return std::nullopt;
  return Size{width, height};
}

std::optional<DecodedImage> decode_webp(Bytes bytes) {
  const std::optional<Size> size = webp_size(bytes);
  if (!size) return std::nullopt;
  std::optional<DecodedImage> image = blank_image(size->first, size->second);
  if (!image) return std::nullopt;
  // Decodes straight into the buffer with a stride of width × 4; a null return means failure.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image->pixels.data(), image->pixels.size(), image->width * 4))
    return std::nullopt;
  return image;
}

// --- BMP: uncompressed 24- and 32-bit only --------------------------------
// Palette, RLE and embedded JPEG/PNG forms are refused; posters in them do
// not occur in the catalogues we know of.

uint32_t read_u32(Bytes bytes, size_t at) {
  // Little-endian; callers make sure four bytes exist at the given offset.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t read_u16(Bytes bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// One colour channel given by a bit mask of a 32-bit pixel.
struct Channel {
  // mask holds the channel's bits in the pixel, shift its trailing zeros, and max the largest raw
  // value once shifted down.
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  static std::optional<Channel> of(uint32_t mask) {
    // A zero mask makes an empty channel, for which value returns the given default.
    if (mask == 0) return Channel{};
    Channel channel{mask, std::countr_zero(mask), mask >> std::countr_zero(mask)};
    // A single run of ones makes max + 1 a power of two. Mask 0xF0 gives shift 4 and max 15 and is
    // kept; mask 0x101 gives max 257, and 257 & 258 is not zero, so it is refused.
    if ((channel.max & (channel.max + 1)) != 0) return std::nullopt;  // not one run of bits
    return channel;
  }
  uint8_t value(uint32_t pixel, uint8_t absent) const {
    if (mask == 0) return absent;
    // Scales the raw value to 0..255 with rounding, in 64 bits so that a 32-bit mask cannot
    // overflow. For example, a 5-bit value of 16 gives (4080 + 15) / 31 = 132.
    return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

struct BmpHeader {
  int width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  // Offset of the pixel data from the start of the file.
  size_t pixels_at = 0;
  Channel red, green, blue, alpha;
  // Whether pixels are read through the channel masks rather than as blue, green and red bytes.
  bool masks = false;
};

std::optional<BmpHeader> bmp_header(Bytes bytes) {
  constexpr size_t kFileHeader = 14;
  // A 14-byte file header and at least a 40-byte info header must be present before any field is
  // read.
  if (bytes.size() < kFileHeader + 40) return std::nullopt;
  const uint32_t info_size = read_u32(bytes, kFileHeader);
  if (info_size < 40 || info_size > 124 || bytes.size() < kFileHeader + info_size) return std::nullopt;
  BmpHeader header;
  header.pixels_at = read_u32(bytes, 10);
  const auto width = static_cast<int32_t>(read_u32(bytes, kFileHeader + 4));
  const auto height = static_cast<int32_t>(read_u32(bytes, kFileHeader + 8));
  // INT32_MIN has no positive counterpart in 32 bits, so it could not be negated below.
  if (height == INT32_MIN) return std::nullopt;
  header.width = width;
  header.height = height < 0 ? -height : height;
  // A negative height means the rows are stored from the top.
  header.top_down = height < 0;
  header.bits = read_u16(bytes, kFileHeader + 14);
  const uint32_t compression = read_u32(bytes, kFileHeader + 16);
  // The plane count must be 1.
  if (read_u16(bytes, kFileHeader + 12) != 1) return std::nullopt;
  // Uncompressed 24- and 32-bit files need no masks.
  if (compression == 0 && (header.bits == 24 || header.bits == 32)) return header;
  if (compression != 3 || header.bits != 32) return std::nullopt;  // bit fields: 32-bit only
  // The masks follow a 40-byte header, or are part of a longer one.
  const size_t masks_at = kFileHeader + 40;
  if (bytes.size() < masks_at + 12) return std::nullopt;
  const auto red = Channel::of(read_u32(bytes, masks_at));
  const auto green = Channel::of(read_u32(bytes, masks_at + 4));
  const auto blue = Channel::of(read_u32(bytes, masks_at + 8));
  // The alpha mask is read only from headers of 56 bytes or more. Without it, alpha is an empty
  // channel and pixels come out opaque.
  const auto alpha = Channel::of(info_size >= 56 ? read_u32(bytes, masks_at + 12) : 0);
  if (!red || !green || !blue || !alpha) return std::nullopt;
  header.red = *red, header.green = *green, header.blue = *blue, header.alpha = *alpha;
  header.masks = true;
  return header;
}

std::optional<DecodedImage> decode_bmp(Bytes bytes) {
  const std::optional<BmpHeader> header = bmp_header(bytes);
  if (!header) return std::nullopt;
  // blank_image also refuses a zero or negative width.
  std::optional<DecodedImage> image = blank_image(header->width, header->height);
  if (!image) return std::nullopt;
  const size_t pixel_bytes = static_cast<size_t>(header->bits / 8);
  // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits has 9 bytes of pixels and a
  // stride of 12.
  const size_t stride = (static_cast<size_t>(header->width) * pixel_bytes + 3) & ~size_t{3};
  // Every row must lie after the pixel offset. Dividing the remaining length by the stride avoids
  // multiplying the stride by the height.
  if (header->pixels_at > bytes.size() || (bytes.size() - header->pixels_at) / stride < size_t(header->height))
    return std::nullopt;
  for (int y = 0; y < header->height; ++y) {
    // Bottom-up files store the lowest row first, so output row 0 comes from the last stored row.
    const int source_row = header->top_down ? y : header->height - 1 - y;
    const size_t row_at = header->pixels_at + static_cast<size_t>(source_row) * stride;
    uint8_t* out = image->pixels.data() + static_cast<size_t>(y) * header->width * 4;
    for (int x = 0; x < header->width; ++x, out += 4) {
      const size_t at = row_at + static_cast<size_t>(x) * pixel_bytes;
      if (header->masks) {
        const uint32_t pixel = read_u32(bytes, at);
        out[0] = header->red.value(pixel, 0), out[1] = header->green.value(pixel, 0);
        out[2] = header->blue.value(pixel, 0), out[3] = header->alpha.value(pixel, 255);
      } else {
        // Stored as blue, green, red; a fourth byte without a mask is padding.
        out[0] = bytes[at + 2], out[1] = bytes[at + 1], out[2] = bytes[at], out[3] = 255;
      }
    }
  }
  return image;
}

// --- Dispatch --------------------------------------------------------------

std::optional<DecodedImage> decode(Bytes bytes, int box) {
  // Empty input, and input longer than INT_MAX bytes, is refused before sniffing.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  // Every decoder reads the header and checks it against kMaxImageSide
  // before it decodes a pixel.
  switch (format_of(bytes)) {
    // Only JPEG uses the box, to decode at a reduced scale.
    case Format::Jpeg: return decode_jpeg(bytes, box);
    case Format::Png: return decode_png(bytes);
    case Format::Gif: return decode_gif(bytes);
    case Format::WebP: return decode_webp(bytes);
    case Format::Bmp: return decode_bmp(bytes);
    case Format::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes) {
  // Same guard as decode. The sizes returned here are not checked against kMaxImageSide.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  switch (format_of(bytes)) {
    case Format::Jpeg: {
      // A decompressor handle is needed just to read the JPEG header.
      JpegHandle handle(tjInitDecompress(), &tjDestroy);
      if (!handle) return std::nullopt;
      const std::optional<JpegHeader> header = jpeg_header(handle.get(), bytes);
      if (!header) return std::nullopt;
      return Size{header->width, header->height};
    }
    case Format::Png: return png_size(bytes);
    case Format::Gif: return gif_size(bytes);
    case Format::WebP: return webp_size(bytes);
    case Format::Bmp: {
      const std::optional<BmpHeader> header = bmp_header(bytes);
      if (!header) return std::nullopt;
      return Size{header->width, header->height};
    }
    case Format::Unknown: break;
  }
  return std::nullopt;
}

// A box of 0 makes jpeg_scale keep the full size.
std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes) { return decode(bytes, 0); }

std::pair<int, int> fit_into_box(int width, int height, int box) {
  if (width <= box && height <= box) return {width, height};
  // Example: 2000 × 3000 into 320 takes ratio min(0.16, 0.1067) and gives 213 × 320.
  const double ratio = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
  // No side drops below 1: 10000 × 4 into 320 gives 320 × 1 instead of 320 × 0.
  const auto scaled = [ratio](int side) { return std::max(1, static_cast<int>(std::lround(side * ratio))); };
  return {scaled(width), scaled(height)};
}

DecodedImage reduce_image(const DecodedImage& image, int width, int height) {
  DecodedImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
  for (int y = 0; y < height; ++y) {
    // Target row y covers source rows y0 up to y1 exclusive, and columns map the same way, always
    // at least one pixel each; the 64-bit product avoids overflow. Example: 500 columns to 320
    // gives column 0 source column 0 alone, and column 1 source columns 1 and 2.
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * image.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width / width));
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = image.pixels.data() + (static_cast<size_t>(sy) * image.width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, row += 4)
          for (int c = 0; c < 4; ++c) sum[c] += row[c];
      }
      // Each channel, alpha included, becomes the rounded mean over the covered block.
      const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint8_t* target = out.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c) target[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes) {
  // The box lets a large JPEG come out already scaled; other formats come out at full size.
  std::optional<DecodedImage> image = decode(bytes, kPosterBox);
  if (!image) return std::nullopt;
  const auto [width, height] = fit_into_box(image->width, image->height, kPosterBox);
  // An image already inside the box is returned as decoded.
  if (width == image->width && height == image->height) return image;
  // Example: a 2000 × 3000 JPEG decoded at 250 × 375 is averaged down here to 213 × 320.
  return reduce_image(*image, width, height);
}

}  // namespace kerno
