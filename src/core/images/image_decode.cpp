/*
 * Decodes JPEG, PNG, the first GIF frame, still WebP and uncompressed BMP into RGBA, optionally
 * shrunk to fit a square box, and reads image sizes from headers alone. decode picks the format
 * from the leading bytes. Each decoder checks the header's size and what the data can hold,
 * estimates its peak memory and hands that to an Admission. The Admission refuses estimates above
 * kMaxDecodeMemory and otherwise waits on a shared DecodeBudget until the bytes are free. Pixels
 * go through PictureBuilder, which copies them or sums them per target pixel.
 */
#include "images/image_decode.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include <gif_lib.h>
#include <jpeglib.h>
#include <spng.h>
#include <webp/decode.h>

namespace kerno {

// Takes over the other's budget and bytes and leaves it empty, so exactly one object gives them
// back.
DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    // The bytes this object already holds go back before it takes the other's; moving into itself
    // changes nothing.
    if (budget_) budget_->give_back(bytes_);
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

DecodeBudget::Reservation::~Reservation() {
  // A moved-from or default reservation has no budget and gives nothing back.
  if (budget_) budget_->give_back(bytes_);
}

DecodeBudget::Reservation DecodeBudget::reserve(std::size_t bytes) {
  // A request larger than the whole budget could never fit and would wait forever, so it is cut to
  // total_; zero becomes 1.
  bytes = std::clamp<std::size_t>(bytes, 1, total_);
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  // Tickets serve callers strictly in arrival order. With total_ 100 and 70 in use, ticket 5
  // asking 40 waits, and ticket 6 asking 10 waits behind it even though it would fit.
  changed_.wait(lock, [&] { return ticket == serving_ && in_use_ + bytes <= total_; });
  // Passing the turn under the lock lets the next ticket's predicate become true once it is woken.
  ++serving_;
  in_use_ += bytes;
  peak_ = std::max(peak_, in_use_);
  lock.unlock();
  changed_.notify_all();  // the next in line may fit too
  return Reservation(this, bytes);
}

void DecodeBudget::give_back(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    // Waiters are woken after the lock is released; only the one whose ticket is being served can
    // proceed, and only if its bytes now fit.
    in_use_ -= bytes;
  }
  changed_.notify_all();
}

std::size_t DecodeBudget::waiting() const {
  std::lock_guard lock(mutex_);
  // Tickets handed out but not yet served, which are the callers still blocked in reserve.
  return static_cast<std::size_t>(next_ticket_ - serving_);
}

std::size_t DecodeBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

DecodeBudget& poster_decode_budget() {
  // Never destroyed: detached workers may still wait on it while the process ends.
  static DecodeBudget* const budget = new DecodeBudget(kPosterDecodeBudget);
  return *budget;
}

namespace {

using Bytes = std::span<const unsigned char>;
using Size = std::pair<int, int>;

enum class Format { Unknown, Jpeg, Png, Gif, WebP, Bmp };

Format format_of(Bytes bytes) {
  // Compares signature bytes at an offset, checking the length first so a short input is never
  // read past its end.
  const auto starts = [bytes](const char* magic, size_t at = 0) {
    const size_t length = std::strlen(magic);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
  };
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n")) return Format::Png;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  // WebP needs both the RIFF tag at 0 and its own tag at 8; bytes matching no signature give
  // Unknown and no decode.
  if (starts("RIFF") && starts("WEBP", 8)) return Format::WebP;
  if (starts("BM")) return Format::Bmp;
  return Format::Unknown;
}

bool within_limit(int width, int height) {
  // Zero, negative and oversized sides are all refused; each decoder checks its header's size
  // here.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// Big-endian, as PNG chunk lengths are stored; the caller must have made sure four bytes exist at
// `at`.
uint32_t read_u32_be(Bytes bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
}
// Little-endian, for BMP and RIFF fields.
uint32_t read_u32(Bytes bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t read_u16(Bytes bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Tables, small buffers and the like of any decoder, beside what is counted.
constexpr size_t kDecoderBase = size_t{1} << 20;

// Holds one decode's memory admission. admit refuses an estimate above kMaxDecodeMemory outright,
// and with a budget blocks until the bytes are reserved. The reservation stays in held_ until the
// Admission is destroyed when decode returns. Without a budget (decode_image) only the cap
// applies.
class Admission {
 public:
  explicit Admission(DecodeBudget* budget) : budget_(budget) {}
  bool admit(size_t bytes) {
    if (bytes > kMaxDecodeMemory) return false;
    if (budget_) held_ = budget_->reserve(bytes);
    return true;
  }

 private:
  DecodeBudget* budget_;
  DecodeBudget::Reservation held_;
};

// Memory is taken when the first pixels arrive, never on the header's word alone.
class PictureBuilder {
 public:
  PictureBuilder(int width, int height, int box) : width_(width), height_(height) {
    // The output size is the box fit when a box is given. reduced_ is set only when that fit is
    // smaller, since fit_into_box never enlarges.
    std::tie(out_width_, out_height_) = box > 0 ? fit_into_box(width, height, box) : Size{width, height};
    reduced_ = out_width_ != width_ || out_height_ != height_;
  }

  size_t memory() const {
    const size_t out = static_cast<size_t>(out_width_) * static_cast<size_t>(out_height_) * 4;
    if (!reduced_) return out;
    // The reduced case needs four 32-bit sums per target pixel (four times the output bytes), the
    // output image itself, and one int per source column and row. Example: 1000×500 into a box of
    // 200 gives 200×100, so 80,000 × 5 + 1,500 × 4 = 406,000 bytes.
    return out * 5 + (static_cast<size_t>(width_) + static_cast<size_t>(height_)) * sizeof(int);
  }

  // Takes `count` pixels of row y starting at column x, spaced `step` columns apart. at_x advances
  // by the same spacing, four bytes per pixel.
  void add(int y, int x, int count, int step, const uint8_t* at_x) {
    if (!started_) start();
    const size_t stride = static_cast<size_t>(step) * 4;
    if (!reduced_) {
      uint8_t* out = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
      if (step == 1) {
        std::memcpy(out, at_x, static_cast<size_t>(count) * 4);
        return;
      }
      for (int i = 0; i < count; ++i, out += stride, at_x += stride) std::memcpy(out, at_x, 4);
      return;
    }
    // Each source pixel is added into the sums of the target pixel its row and column map to, so
    // rows may arrive in any order, as interlace passes send them.
    uint32_t* row = sums_.data() + static_cast<size_t>(target_row_[static_cast<size_t>(y)]) * out_width_ * 4;
    const int* column = target_column_.data() + x;
    for (int i = 0; i < count; ++i, column += step, at_x += stride) {
      uint32_t* sum = row + static_cast<size_t>(*column) * 4;
      sum[0] += at_x[0], sum[1] += at_x[1], sum[2] += at_x[2], sum[3] += at_x[3];
    }
  }
  void add_row(int y, const uint8_t* rgba) { add(y, 0, width_, 1, rgba); }

  DecodedImage finish() {
    // With no pixels delivered the picture is still allocated, so a file without rows yields an
    // all-zero, fully transparent image of full size.
    if (!started_) start();
    if (!reduced_) return {out_width_, out_height_, std::move(pixels_)};
    // Each target value is its sums divided by the number of source pixels it covers, rounded half
    // up. `first` repeats start()'s boundaries, so 5 source columns into 2 give targets of 2 and 3
    // columns.
    DecodedImage image{out_width_, out_height_,
                       std::vector<uint8_t>(static_cast<size_t>(out_width_) * static_cast<size_t>(out_height_) * 4)};
    const auto first = [](int target, int source_side, int target_side) {
      return static_cast<int>(static_cast<int64_t>(target) * source_side / target_side);
    };
    for (int y = 0; y < out_height_; ++y) {
      const int rows = first(y + 1, height_, out_height_) - first(y, height_, out_height_);
      for (int x = 0; x < out_width_; ++x) {
        const int columns = first(x + 1, width_, out_width_) - first(x, width_, out_width_);
        const auto count = static_cast<uint32_t>(rows * columns);
        const size_t at = (static_cast<size_t>(y) * out_width_ + x) * 4;
        for (int c = 0; c < 4; ++c)
          image.pixels[at + c] = static_cast<uint8_t>((sums_[at + c] + count / 2) / count);
      }
    }
    return image;
  }

 private:
  void start() {
    started_ = true;
    if (!reduced_) {
      // Zeroed: what no pixel covers (a GIF's canvas) stays transparent.
      pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
      return;
    }
    sums_.resize(static_cast<size_t>(out_width_) * static_cast<size_t>(out_height_) * 4);
    // Target pixel t covers sources from t·source/target to where t + 1 begins: no gaps, as the target is not larger.
    const auto map = [](std::vector<int>& targets, int source_side, int target_side) {
      // Every source index gets the target index that covers it; the last range ends exactly at
      // source_side, so no entry is left unfilled.
      targets.resize(static_cast<size_t>(source_side));
      for (int t = 0; t < target_side; ++t) {
        const auto from = static_cast<int>(static_cast<int64_t>(t) * source_side / target_side);
        const auto to = static_cast<int>(static_cast<int64_t>(t + 1) * source_side / target_side);
        std::fill(targets.begin() + from, targets.begin() + to, t);
      }
    };
    map(target_column_, width_, out_width_);
    map(target_row_, height_, out_height_);
  }

  int width_, height_;
  int out_width_ = 0, out_height_ = 0;
  bool reduced_ = false;
  bool started_ = false;
  std::vector<uint8_t> pixels_;  // not reduced
  std::vector<uint32_t> sums_;   // reduced: per target pixel and channel
  // target_column_[source x] and target_row_[source y] give the target pixel a source pixel sums
  // into; they are filled only when reduced.
  std::vector<int> target_column_, target_row_;
};

// libjpeg leaves a failing call by longjmp: functions below that call setjmp hold no object with a destructor;
// those live in JpegDecode, which the caller owns.

struct JpegError {
  jpeg_error_mgr manager;  // first: libjpeg hands us a pointer to it
  std::jmp_buf jump;
};

// Makes the setjmp in jpeg_open or jpeg_decode_rows return 1, so that function reports failure
// instead of the library exiting.
[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings (a cut-off file, say) are not failures: the picture got so far is kept, as in a browser.
void jpeg_ignore_message(j_common_ptr, int) {}
void jpeg_ignore_output(j_common_ptr) {}
// A progressive file of hundreds of scans is refused after a few tens rather than decoded for seconds.
void jpeg_limit_scans(j_common_ptr info) {
  // Called through libjpeg's progress monitor while it reads; failing here takes jpeg_fail's jump
  // like any library error.
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
    jpeg_fail(info);
}

struct JpegDecode {
  explicit JpegDecode(Bytes input) : bytes(input) {
    // The error manager is in place before jpeg_create_decompress, so a failure during creation
    // already jumps.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_ignore_message;
    error.manager.output_message = jpeg_ignore_output;
    progress.progress_monitor = jpeg_limit_scans;
  }
  ~JpegDecode() { jpeg_destroy_decompress(&info); }  // also after a failed or no start
  // info.err and info.progress point at this object's own members, so a copy would point into the
  // original.
  JpegDecode(const JpegDecode&) = delete;
  JpegDecode& operator=(const JpegDecode&) = delete;

  Bytes bytes;
  jpeg_decompress_struct info{};
  JpegError error{};
  jpeg_progress_mgr progress{};
  // picture is emplaced inside jpeg_decode_rows, only once the scaled output size is known; rows
  // is the scanline batch buffer.
  std::optional<PictureBuilder> picture;
  std::vector<uint8_t> rows;
};

bool jpeg_open(JpegDecode& decode) {
  // Failures in creation, source setup or header reading jump here and give false; the JpegDecode
  // destructor still cleans up.
  if (setjmp(decode.error.jump)) return false;
  jpeg_create_decompress(&decode.info);
  // Attached after creation, because jpeg_create_decompress clears the struct apart from err.
  decode.info.progress = &decode.progress;
  jpeg_mem_src(&decode.info, decode.bytes.data(), static_cast<unsigned long>(decode.bytes.size()));
  // TRUE demands an image, so a stream holding only tables fails instead of returning early.
  return jpeg_read_header(&decode.info, TRUE) == JPEG_HEADER_OK;
}

// A file that ends after the first scan's header (or goes on with a marker) holds no picture at all.
bool jpeg_has_scan_data(const jpeg_decompress_struct& info) {
  const size_t left = info.src->bytes_in_buffer;
  const JOCTET* next = info.src->next_input_byte;
  if (left == 0) return false;
  return next[0] != 0xFF || (left > 1 && next[1] == 0x00);  // FF 00 is a coded FF byte
}

// The smallest of 1/8, 1/4, 1/2 and 1 whose output still covers the box (1 without one).
unsigned jpeg_scale_denom(int width, int height, int box) {
  if (box <= 0) return 1;
  const auto [want_width, want_height] = fit_into_box(width, height, box);
  unsigned chosen = 1;
  // Trying 2, 4 and 8 in turn keeps the largest divisor that still covers the box. 3000×2000 into
  // 500 wants 500×333: 1/4 gives 750×500, but 1/8 gives only 375 wide, so 4 is chosen.
  for (unsigned denom : {2u, 4u, 8u}) {
    const auto scaled = [denom](int side) { return (static_cast<unsigned>(side) + denom - 1) / denom; };
    if (scaled(width) >= static_cast<unsigned>(want_width) && scaled(height) >= static_cast<unsigned>(want_height))
      chosen = denom;
  }
  return chosen;
}

// A progressive or multi-scan file keeps every coefficient until its last scan, whatever the output scale: that is
// the large part. Upsampling and output rows come to a few rows per component.
size_t jpeg_memory(const jpeg_decompress_struct& info) {
  const bool whole_image = info.progressive_mode || info.comps_in_scan < info.num_components;
  size_t coefficients = 0, rows = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    const auto round_up = [](size_t value, size_t step) { return (value + step - 1) / step * step; };
    // Blocks are rounded up to whole multiples of each component's sampling factors, at 64
    // coefficients of sizeof(JCOEF) each; 125 blocks wide with a factor of 2 counts 126.
    if (whole_image)
      coefficients += round_up(component.width_in_blocks, static_cast<size_t>(component.h_samp_factor)) *
                      round_up(component.height_in_blocks, static_cast<size_t>(component.v_samp_factor)) *
                      DCTSIZE2 * sizeof(JCOEF);
    rows += static_cast<size_t>(component.width_in_blocks) * DCTSIZE * static_cast<size_t>(component.v_samp_factor) *
            DCTSIZE * 4;
  }
  // Adds 16 output rows of four bytes per pixel and the fixed decoder allowance.
  return coefficients + rows + static_cast<size_t>(info.output_width) * 4 * 16 + kDecoderBase;
}

// A reduced inverse DCT of `size` pixels a side: 1 reads only the DC, 2 skips the even ones above zero, 4 skips
// the fourth.
bool idct_reads(int size, int position) {
  switch (size) {
    case 1: return position == 0;
    case 2: return position == 0 || position % 2 == 1;
    case 4: return position != 4;
    default: return true;
  }
}

// Whether every coefficient the scaled output reads is known to its last bit after the scans so far (buffered
// mode; coef_bits is in zigzag order).
bool jpeg_output_complete(const jpeg_decompress_struct& info) {
  static constexpr int kZigzagToNatural[DCTSIZE2] = {
      0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
      41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
      30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  // Without coef_bits, which libjpeg keeps for progressive files, nothing counts as complete.
  if (info.coef_bits == nullptr) return false;
  for (int c = 0; c < info.num_components; ++c) {
    const int size = info.comp_info[c].DCT_scaled_size;
    for (int z = 0; z < DCTSIZE2; ++z) {
      const int natural = kZigzagToNatural[z];
      // A coefficient that is read still has bits to come while its entry is not 0, and -1 means
      // none has arrived yet. At size 1 only the DC entry is checked.
      if (idct_reads(size, natural / DCTSIZE) && idct_reads(size, natural % DCTSIZE) && info.coef_bits[c][z] != 0)
        return false;
    }
  }
  return true;
}

bool jpeg_decode_rows(JpegDecode& decode, int box, Admission& admission) {
  jpeg_decompress_struct& info = decode.info;
  if (setjmp(decode.error.jump)) return false;
  // Runs after jpeg_open, so the header is already read; oversized sides fail before any memory is
  // reserved.
  if (!within_limit(static_cast<int>(info.image_width), static_cast<int>(info.image_height))) return false;
  if (!jpeg_has_scan_data(info)) return false;
  // CMYK comes out as CMYK only; it is turned into RGB below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // Four bytes per pixel either way, so both colour paths share the row buffer and PictureBuilder.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  info.scale_num = 1;
  info.scale_denom = jpeg_scale_denom(static_cast<int>(info.image_width), static_cast<int>(info.image_height), box);
  // Sets output_width and output_height at the chosen scale, which the estimate and the builder
  // need before decompression starts.
  jpeg_calc_output_dimensions(&info);
  const size_t library = jpeg_memory(info);
  // The DCT scale does the coarse reduction; PictureBuilder averages the rest down to the box.
  decode.picture.emplace(static_cast<int>(info.output_width), static_cast<int>(info.output_height), box);
  // At most four rows per read, the size of the pointers array below.
  const auto batch = static_cast<size_t>(std::clamp(info.rec_outbuf_height, 1, 4));
  const size_t row_bytes = static_cast<size_t>(info.output_width) * 4;
  // Library memory, the picture and the row batch are admitted as one sum before the library
  // allocates anything large.
  if (!admission.admit(library + decode.picture->memory() + batch * row_bytes)) return false;
  // The library's own bound: beyond it, it would need a backing store it has not got, and fails.
  info.mem->max_memory_to_use = static_cast<long>(library);
  // A scaled output reads only some coefficients of each block (at 1/8 the luma's DC alone): the later scans that
  // refine detail the card cannot show are skipped.
  const bool scaled = info.progressive_mode && info.scale_denom > 1;
  info.buffered_image = scaled ? TRUE : FALSE;
  jpeg_start_decompress(&info);  // otherwise a multi-scan file is read here, scan by scan
  if (scaled) {
    // Input is consumed scan by scan until the scans so far fix every coefficient the scaled
    // output reads, or the data ends. Output then starts from the last scan read.
    for (;;) {
      const int status = jpeg_consume_input(&info);
      if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED) break;
      if (status == JPEG_SCAN_COMPLETED && jpeg_output_complete(info)) break;
      if (info.input_scan_number > kMaxJpegScans) return false;
    }
    jpeg_start_output(&info, info.input_scan_number);
  }
  decode.rows.resize(batch * row_bytes);
  JSAMPROW pointers[4];
  for (size_t i = 0; i < batch; ++i) pointers[i] = decode.rows.data() + i * row_bytes;
  while (info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION count = jpeg_read_scanlines(&info, pointers, static_cast<JDIMENSION>(batch));
    // A read that returns no rows would otherwise loop forever.
    if (count == 0) return false;
    for (JDIMENSION i = 0; i < count; ++i) {
      uint8_t* row = pointers[i];
      if (cmyk) {
        // Inverted CMYK as Adobe writes it, the only kind in the wild.
        for (size_t at = 0; at < row_bytes; at += 4) {
          uint8_t* p = row + at;
          const unsigned k = p[3];
          // Each inverted channel is multiplied by K over 255 and rounded: C stored as 200 with K
          // 128 gives 100.
          for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
          p[3] = 255;
        }
      }
      decode.picture->add_row(static_cast<int>(first + i), row);
    }
  }
  return true;
}

std::optional<DecodedImage> decode_jpeg(Bytes bytes, int box, Admission& admission) {
  JpegDecode decode(bytes);
  // decode owns the libjpeg state, so its destructor cleans up after a failure at any step.
  if (!jpeg_open(decode) || !jpeg_decode_rows(decode, box, admission)) return std::nullopt;
  return decode.picture->finish();
}

std::optional<Size> jpeg_size(Bytes bytes) {
  // Only the header is read; no size limit or budget applies.
  JpegDecode decode(bytes);
  if (!jpeg_open(decode)) return std::nullopt;
  return Size{static_cast<int>(decode.info.image_width), static_cast<int>(decode.info.image_height)};
}

using PngContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Text and profile chunks are kept in memory by the decoder: this bounds them.
constexpr size_t kPngChunkLimit = size_t{2} << 20, kPngChunkCache = size_t{4} << 20;

// Without `limit_size` a header above kMaxImageSide still gives its size.
PngContext open_png(Bytes bytes, bool limit_size) {
  PngContext context(spng_ctx_new(0), &spng_ctx_free);
  if (!context) return context;
  // Any failing setup step resets the context to null, which callers treat as no image.
  if ((limit_size && spng_set_image_limits(context.get(), kMaxImageSide, kMaxImageSide) != 0) ||
      spng_set_chunk_limits(context.get(), kPngChunkLimit, kPngChunkCache) != 0 ||
      spng_set_png_buffer(context.get(), bytes.data(), bytes.size()) != 0)
    context.reset();
  return context;
}

std::optional<Size> png_size(Bytes bytes) {
  PngContext context = open_png(bytes, false);
  spng_ihdr ihdr{};
  if (!context || spng_get_ihdr(context.get(), &ihdr) != 0) return std::nullopt;
  return Size{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height)};
}

// Deflate expands its input at most 1032 times.
bool png_data_can_hold(Bytes bytes, const spng_ihdr& ihdr) {
  uint64_t data = 0;
  // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, its data and 4
  // of CRC. A chunk cut short ends the walk, with what is present still counted.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint64_t length = read_u32_be(bytes, at);
    const uint64_t present = std::min<uint64_t>(length, bytes.size() - at - 8);
    if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) data += present;
    if (present < length) break;
    at += static_cast<size_t>(length) + 12;
  }
  int channels = 1;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR: channels = 3; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: channels = 2; break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: channels = 4; break;
    default: break;
  }
  const uint64_t row_bytes = (uint64_t{ihdr.width} * static_cast<uint64_t>(channels) * ihdr.bit_depth + 7) / 8;
  // Compares against the unfiltered pixel bytes. 1000×1000 8-bit RGBA needs 4,000,000, so at least
  // 3,876 bytes of IDAT; no IDAT at all fails.
  return data > 0 && data * 1032 >= row_bytes * ihdr.height;
}

std::optional<DecodedImage> decode_png(Bytes bytes, int box, Admission& admission) {
  PngContext context = open_png(bytes, true);
  spng_ihdr ihdr{};
  if (!context || spng_get_ihdr(context.get(), &ihdr) != 0) return std::nullopt;
  const auto width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
  if (!within_limit(width, height) || !png_data_can_hold(bytes, ihdr)) return std::nullopt;
  PictureBuilder picture(width, height, box);
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  // The decoder's own rows are at most 16-bit RGBA, two of them.
  if (!admission.admit(picture.memory() + row_bytes * 5 + kPngChunkCache + kDecoderBase)) return std::nullopt;
  std::vector<uint8_t> row(row_bytes);
  // Progressive decoding hands out one row at a time, so only the row buffer is needed beside the
  // builder; tRNS transparency becomes alpha.
  if (spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
    return std::nullopt;
  // The first column and the column spacing of each of the seven interlace passes.
  static constexpr int kPassFirst[] = {0, 4, 0, 2, 0, 1, 0}, kPassStep[] = {8, 8, 4, 4, 2, 2, 1};
  int status = 0;
  do {
    spng_row_info info{};
    // Row info is read before decoding the row it describes, giving that row's image row and pass.
    if (spng_get_row_info(context.get(), &info) != 0) return std::nullopt;
    status = spng_decode_row(context.get(), row.data(), row.size());
    // SPNG_EOI marks the last row, which is still added before the loop ends.
    if (status != 0 && status != SPNG_EOI) return std::nullopt;
    const auto y = static_cast<int>(info.row_num);
    if (y >= height) return std::nullopt;
    if (ihdr.interlace_method == SPNG_INTERLACE_NONE) {
      picture.add_row(y, row.data());
    } else {
      if (info.pass < 0 || info.pass > 6) return std::nullopt;
      const int first = kPassFirst[info.pass], step = kPassStep[info.pass];
      // The number of pixels in this pass's row. Width 10 in pass 1, starting at 4 with step 8,
      // holds 1 pixel; a pass starting past the width adds none.
      if (first < width) picture.add(y, first, (width - first + step - 1) / step, step, row.data() + first * 4);
    }
  } while (status == 0);
  return picture.finish();
}

struct GifSource {
  Bytes bytes;
  size_t at = 0;
};

int read_gif(GifFileType* gif, GifByteType* into, int wanted) {
  GifSource& source = *static_cast<GifSource*>(gif->UserData);
  // Copies at most what is left, so reading past the end returns a short count; a negative request
  // reads nothing.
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
  int error = 0;
  return GifFile(DGifOpen(&source, &read_gif, &error));
}

std::optional<DecodedImage> decode_gif(Bytes bytes, int box, Admission& admission) {
  GifSource source{bytes};
  GifFile gif = open_gif(source);
  if (!gif) return std::nullopt;
  int transparent = -1;
  // Only the first image is decoded: extension records before it are skipped, and the loop returns
  // from inside at the first image descriptor.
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
      // The remaining sub-blocks are read until none is left, so the next record type is read from
      // the right place.
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return std::nullopt;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return std::nullopt;
    if (DGifGetImageDesc(gif.get()) != GIF_OK) return std::nullopt;
    const GifImageDesc& frame = gif->Image;
    if (!within_limit(frame.Width, frame.Height) || frame.Left < 0 || frame.Top < 0) return std::nullopt;
    // A canvas of 0 × 0 (some encoders write it) takes the frame's size.
    const int canvas_width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int canvas_height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    // The frame's local palette wins over the global one; neither means no image.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!within_limit(canvas_width, canvas_height) || !colors || !colors->Colors) return std::nullopt;
    // The frame columns that fall inside the canvas: a canvas 100 wide with a frame of 20 at left
    // 90 shows 10. A frame starting at or beyond the right edge shows none.
    const int visible = std::clamp(canvas_width - frame.Left, 0, frame.Width);
    PictureBuilder picture(canvas_width, canvas_height, box);
    // The index line plus the RGBA row, at most one plus four bytes per frame column.
    if (!admission.admit(picture.memory() + static_cast<size_t>(frame.Width) * 5 + kDecoderBase)) return std::nullopt;
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    std::vector<uint8_t> rgba(static_cast<size_t>(visible) * 4);
    // Row start and step of each of the four interlace passes.
    static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = frame.Interlace ? kPassStart[pass] : 0, step = frame.Interlace ? kPassStep[pass] : 1;
      for (int row = start; row < frame.Height; row += step) {
        // Every line is read, even rows cut off below the canvas, to keep the decoder in step.
        if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return std::nullopt;
        const int y = frame.Top + row;
        if (y >= canvas_height || visible == 0) continue;
        for (int column = 0; column < visible; ++column) {
          const int index = line[static_cast<size_t>(column)];
          uint8_t* p = rgba.data() + static_cast<size_t>(column) * 4;
          // Indices past the palette's size become transparent instead of reading outside it.
          if (index == transparent || index >= colors->ColorCount) {
            p[0] = p[1] = p[2] = p[3] = 0;  // transparent, like the canvas around the frame
            continue;
          }
          const GifColorType& color = colors->Colors[index];
          p[0] = color.Red, p[1] = color.Green, p[2] = color.Blue, p[3] = 255;
        }
        picture.add(y, frame.Left, visible, 1, rgba.data());
      }
    }
    return picture.finish();
  }
}

std::optional<Size> gif_size(Bytes bytes) {
  GifSource source{bytes};
  GifFile gif = open_gif(source);
  if (!gif) return std::nullopt;
  // The screen size as stored, which may be 0 × 0; decode_gif instead takes such a canvas from the
  // frame.
  return Size{gif->SWidth, gif->SHeight};
}

std::optional<Size> webp_size(Bytes bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return std::nullopt;
  return Size{width, height};
}

std::optional<DecodedImage> decode_webp(Bytes bytes, int box, Admission& admission) {
  // A file shorter than its RIFF header says is cut off: refused before the decoder sets up.
  if (bytes.size() < 12 || uint64_t{read_u32(bytes, 4)} + 8 > bytes.size()) return std::nullopt;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK)
    return std::nullopt;
  const int width = config.input.width, height = config.input.height;
  if (!within_limit(width, height) || config.input.has_animation) return std::nullopt;
  const auto [out_width, out_height] = box > 0 ? fit_into_box(width, height, box) : Size{width, height};
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t out_bytes = static_cast<size_t>(out_width) * static_cast<size_t>(out_height) * 4;
  // Lossless keeps the whole image as 32-bit pixels; lossy keeps a few rows
  // of macroblocks, and the whole alpha plane when there is one.
  const size_t decoder = config.input.format == 2
                             ? pixels * 4
                             : (config.input.has_alpha ? pixels : 0) + static_cast<size_t>(width) * 64 * 4;
  // The output is counted twice: once for the decoder's own scaled buffer and once for the copy
  // made below.
  if (!admission.admit(decoder + out_bytes * 2 + kDecoderBase)) return std::nullopt;
  config.output.colorspace = MODE_RGBA;
  // The decoder scales straight to the box size, so no PictureBuilder is needed.
  if (out_width != width || out_height != height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = out_width;
    config.options.scaled_height = out_height;
  }
  // Frees the decoder's output buffer on every return after this point.
  const std::unique_ptr<WebPDecBuffer, decltype(&WebPFreeDecBuffer)> output(&config.output, &WebPFreeDecBuffer);
  if (WebPDecode(bytes.data(), bytes.size(), &config) != VP8_STATUS_OK) return std::nullopt;
  const WebPRGBABuffer& rgba = config.output.u.RGBA;
  // Size and stride are checked before copying, so the copy never reads past a row.
  if (config.output.width != out_width || config.output.height != out_height || rgba.stride < out_width * 4)
    return std::nullopt;
  DecodedImage image{out_width, out_height, std::vector<uint8_t>(out_bytes)};
  // Copied row by row to drop any padding beyond each row's 4 × width bytes.
  for (int y = 0; y < out_height; ++y)
    std::memcpy(image.pixels.data() + static_cast<size_t>(y) * out_width * 4,
                rgba.rgba + static_cast<size_t>(y) * static_cast<size_t>(rgba.stride), static_cast<size_t>(out_width) * 4);
  return image;
}

// BMP, uncompressed 24- and 32-bit only: palette, RLE or embedded JPEG/PNG posters occur in no catalogue we know.

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  static std::optional<Channel> of(uint32_t mask) {
    // A zero mask is an absent channel, whose value is the default passed to value().
    if (mask == 0) return Channel{};
    Channel channel{mask, std::countr_zero(mask), mask >> std::countr_zero(mask)};
    // max + 1 is a power of two only for one contiguous run of bits. 0xF0 gives shift 4 and max
    // 15; 0x0A gives max 5 and is refused.
    if ((channel.max & (channel.max + 1)) != 0) return std::nullopt;  // not one run of bits
    return channel;
  }
  uint8_t value(uint32_t pixel, uint8_t absent) const {
    if (mask == 0) return absent;
    // Scales the field to 0..255 with rounding: in a 5-bit field (max 31), 16 gives 132 and 31
    // gives 255.
    return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

struct BmpHeader {
  int width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  size_t pixels_at = 0;
  // Used only when masks is set.
  Channel red, green, blue, alpha;
  bool masks = false;
};

std::optional<BmpHeader> bmp_header(Bytes bytes) {
  constexpr size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + 40) return std::nullopt;
  const uint32_t info_size = read_u32(bytes, kFileHeader);
  // The info header holds 40 to 124 bytes and must be present in full.
  if (info_size < 40 || info_size > 124 || bytes.size() < kFileHeader + info_size) return std::nullopt;
  BmpHeader header;
  header.pixels_at = read_u32(bytes, 10);
  const auto width = static_cast<int32_t>(read_u32(bytes, kFileHeader + 4));
  const auto height = static_cast<int32_t>(read_u32(bytes, kFileHeader + 8));
  // INT32_MIN has no positive counterpart; otherwise a negative height marks rows stored top-down.
  if (height == INT32_MIN) return std::nullopt;
  header.width = width;
  header.height = height < 0 ? -height : height;
  header.top_down = height < 0;
  header.bits = read_u16(bytes, kFileHeader + 14);
  const uint32_t compression = read_u32(bytes, kFileHeader + 16);
  // The plane count must be 1.
  if (read_u16(bytes, kFileHeader + 12) != 1) return std::nullopt;
  // Plain 24- or 32-bit pixels need no masks.
  if (compression == 0 && (header.bits == 24 || header.bits == 32)) return header;
  if (compression != 3 || header.bits != 32) return std::nullopt;  // bit fields: 32-bit only
  // The masks follow a 40-byte header, or are part of a longer one.
  const size_t masks_at = kFileHeader + 40;
  if (bytes.size() < masks_at + 12) return std::nullopt;
  const auto red = Channel::of(read_u32(bytes, masks_at));
  const auto green = Channel::of(read_u32(bytes, masks_at + 4));
  const auto blue = Channel::of(read_u32(bytes, masks_at + 8));
  // An alpha mask exists only in an info header of 56 bytes or more; otherwise alpha is absent and
  // reads as opaque.
  const auto alpha = Channel::of(info_size >= 56 ? read_u32(bytes, masks_at + 12) : 0);
  if (!red || !green || !blue || !alpha) return std::nullopt;
  header.red = *red, header.green = *green, header.blue = *blue, header.alpha = *alpha;
  header.masks = true;
  return header;
}

std::optional<DecodedImage> decode_bmp(Bytes bytes, int box, Admission& admission) {
  const std::optional<BmpHeader> header = bmp_header(bytes);
  if (!header || !within_limit(header->width, header->height)) return std::nullopt;
  // Uncompressed: the file must hold every row the header declares.
  const size_t pixel_bytes = static_cast<size_t>(header->bits / 8);
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and a 12-byte
  // stride.
  const size_t stride = (static_cast<size_t>(header->width) * pixel_bytes + 3) & ~size_t{3};
  // Dividing the bytes after the pixel offset by the stride counts whole rows without multiplying
  // stride by height.
  if (header->pixels_at > bytes.size() || (bytes.size() - header->pixels_at) / stride < size_t(header->height))
    return std::nullopt;
  PictureBuilder picture(header->width, header->height, box);
  const size_t row_bytes = static_cast<size_t>(header->width) * 4;
  if (!admission.admit(picture.memory() + row_bytes + kDecoderBase)) return std::nullopt;
  std::vector<uint8_t> row(row_bytes);
  for (int y = 0; y < header->height; ++y) {
    // Rows are stored bottom-up unless the height was negative.
    const int source_row = header->top_down ? y : header->height - 1 - y;
    const size_t row_at = header->pixels_at + static_cast<size_t>(source_row) * stride;
    uint8_t* out = row.data();
    for (int x = 0; x < header->width; ++x, out += 4) {
      const size_t at = row_at + static_cast<size_t>(x) * pixel_bytes;
      if (header->masks) {
        // Mask formats are 32-bit only, so four bytes are read per pixel.
        const uint32_t pixel = read_u32(bytes, at);
        out[0] = header->red.value(pixel, 0), out[1] = header->green.value(pixel, 0);
        out[2] = header->blue.value(pixel, 0), out[3] = header->alpha.value(pixel, 255);
      } else {
        // Stored as blue, green, red; a fourth byte without a mask is padding.
        out[0] = bytes[at + 2], out[1] = bytes[at + 1], out[2] = bytes[at], out[3] = 255;
      }
    }
    picture.add_row(y, row.data());
  }
  return picture.finish();
}

std::optional<DecodedImage> decode(Bytes bytes, int box, DecodeBudget* budget) {
  // Sizes are bounded by INT_MAX so byte counts fit the int that read_gif returns.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  // Every decoder checks the header against kMaxImageSide and what the data can hold before it decodes a pixel.
  Admission admission(budget);
  // admission lives until the chosen decoder has built and returned its result, so the reservation
  // covers the whole decode.
  switch (format_of(bytes)) {
    case Format::Jpeg: return decode_jpeg(bytes, box, admission);
    case Format::Png: return decode_png(bytes, box, admission);
    case Format::Gif: return decode_gif(bytes, box, admission);
    case Format::WebP: return decode_webp(bytes, box, admission);
    case Format::Bmp: return decode_bmp(bytes, box, admission);
    case Format::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> image_header_size(std::span<const unsigned char> bytes) {
  // Reads headers only, with no budget and no kMaxImageSide check here.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  switch (format_of(bytes)) {
    case Format::Jpeg: return jpeg_size(bytes);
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

// Full size, no box and no shared budget: only the kMaxDecodeMemory cap applies.
std::optional<DecodedImage> decode_image(std::span<const unsigned char> bytes) { return decode(bytes, 0, nullptr); }

std::pair<int, int> fit_into_box(int width, int height, int box) {
  // Scales both sides by the smaller of the two ratios, rounding and never going below 1. 1000×500
  // into 200 gives 200×100, and 10000×10 into 100 gives 100×1.
  if (width <= box && height <= box) return {width, height};
  const double ratio = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
  const auto scaled = [ratio](int side) { return std::max(1, static_cast<int>(std::lround(side * ratio))); };
  return {scaled(width), scaled(height)};
}

DecodedImage reduce_image(const DecodedImage& image, int width, int height) {
  DecodedImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / height);
    // Each target pixel covers at least one source row and column, so enlarging repeats source
    // pixels rather than dividing by zero. 4 columns into 3 cover 1, 1 and 2.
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
      const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint8_t* target = out.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c) target[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes, DecodeBudget& budget) {
  // Fits into kPosterBox and waits on the given budget.
  return decode(bytes, kPosterBox, &budget);
}

std::optional<DecodedImage> decode_poster(std::span<const unsigned char> bytes) {
  // Uses the process-wide poster budget.
  return decode_poster(bytes, poster_decode_budget());
}

}  // namespace kerno
