/*
 * Finds JSON structure by turning each 64-byte block into bit masks of quotes, backslashes,
 * brackets and commas, carrying escape and string state from block to block. ElementCuts walks the
 * blocks one at a time and returns the commas at depth 1 of a top-level array at or after a
 * requested place. It skips whole blocks before that place by their net bracket count.
 * find_shallow_marks splits the text into pieces of whole blocks and measures each piece in
 * parallel under both possible string states. A serial pass then gives each piece its exact start,
 * a second parallel pass lists the marks, and comma counts are offset by the earlier pieces. An
 * AVX2 kernel is chosen at run time when the processor has it and it is allowed.
 */
#include "json/element_cuts.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Also compiled for AVX2, carry-less multiplication and a bit count, chosen at run time.
#define KERNO_WIDE_KERNEL 1
#define KERNO_WIDE_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt,pclmul")))
#endif

#include "platform/parallel.hpp"

// 64 bytes at a time into bit masks, the way fast JSON parsers find structure.

namespace kerno {

namespace {

constexpr size_t kBlock = 64;

// Sets each bit to the XOR of itself and all lower bits; for unescaped quotes at bits 1 and 4 it
// gives bits 1 to 3, the opening quote and the string's contents but not the closing quote.
uint64_t prefix_xor(uint64_t bits) {
  bits ^= bits << 1;
  bits ^= bits << 2;
  bits ^= bits << 4;
  bits ^= bits << 8;
  bits ^= bits << 16;
  bits ^= bits << 32;
  return bits;
}

// `carry`: the block's first byte is escaped by the block before.
uint64_t escaped_bytes(uint64_t backslashes, uint64_t& carry) {
  constexpr uint64_t kEvenBits = 0x5555555555555555ULL;
  backslashes &= ~carry;  // an escaped backslash escapes nothing
  const uint64_t follows_backslash = backslashes << 1 | carry;
  // Runs of backslashes that start on an odd bit; adding them to the runs
  // carries each such run's start to its end.
  const uint64_t odd_starts = backslashes & ~kEvenBits & ~follows_backslash;
  // Trace with one backslash at bit 0 and no carry: odd_starts is 0, the sum is 1, invert is 2,
  // and the result is bit 1, the byte after the backslash.
  const uint64_t even_run_sums = odd_starts + backslashes;
  // The sum wraps only when a run starting on an odd bit reaches bit 63; that wrap becomes the
  // carry for the next block.
  carry = even_run_sums < odd_starts ? 1 : 0;
  const uint64_t invert = even_run_sums << 1;
  return (kEvenBits ^ invert) & follows_backslash;
}

// One bit per byte of a 64-byte block, bit i for byte i.
struct BlockBits {
  uint64_t quotes = 0;
  uint64_t backslashes = 0;
  uint64_t opens = 0;
  uint64_t closes = 0;
  uint64_t commas = 0;
};

// Reads all 64 bytes even in the text's last block, relying on padding after the text; brackets
// and commas past the end are masked in PieceWalk::next.
BlockBits block_bits(const char* block) {
  BlockBits bits;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i comma = _mm_set1_epi8(',');
  // '[' and '{', ']' and '}' differ only in the bit 0x20.
  const __m128i lower = _mm_set1_epi8(0x20);
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i folded = _mm_or_si128(bytes, lower);
    auto mask = [&](__m128i equal) {
      // The movemask gives 16 bits, shifted into place for the i-th 16 bytes.
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(equal))) << (16 * i);
    };
    bits.quotes |= mask(_mm_cmpeq_epi8(bytes, quote));
    bits.backslashes |= mask(_mm_cmpeq_epi8(bytes, backslash));
    bits.commas |= mask(_mm_cmpeq_epi8(bytes, comma));
    bits.opens |= mask(_mm_cmpeq_epi8(folded, open));
    bits.closes |= mask(_mm_cmpeq_epi8(folded, close));
  }
#else
  for (size_t i = 0; i < kBlock; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    switch (block[i]) {
      case '"': bits.quotes |= bit; break;
      case '\\': bits.backslashes |= bit; break;
      case ',': bits.commas |= bit; break;
      case '[':
      case '{': bits.opens |= bit; break;
      case ']':
      case '}': bits.closes |= bit; break;
      default: break;
    }
  }
#endif
  return bits;
}

// Not every 64-bit processor has its own count.
int bit_count(uint64_t bits) {
  // Sums bits in pairs, then in nibbles, then in bytes; the multiply adds the eight byte counts
  // into the top byte.
  bits -= (bits >> 1) & 0x5555555555555555ULL;
  bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Counts the backslashes directly before at, never reading before data; an odd count means the
// byte at at is escaped and becomes the walk's starting carry, while two backslashes give 0.
uint64_t escaped_at(const char* data, const char* at) {
  uint64_t run = 0;
  while (at - data > static_cast<ptrdiff_t>(run) && at[-1 - static_cast<ptrdiff_t>(run)] == '\\') ++run;
  return run & 1;
}

#if KERNO_WIDE_KERNEL
KERNO_WIDE_TARGET BlockBits block_bits_wide(const char* block) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i comma = _mm256_set1_epi8(',');
  const __m256i lower = _mm256_set1_epi8(0x20);
  const __m256i open = _mm256_set1_epi8('{');
  const __m256i close = _mm256_set1_epi8('}');
  BlockBits bits;
  for (int i = 0; i < 2; ++i) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * i));
    const __m256i folded = _mm256_or_si256(bytes, lower);
    const int shift = 32 * i;
    bits.quotes |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))} << shift;
    bits.backslashes |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, backslash)))}
                        << shift;
    bits.commas |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, comma)))} << shift;
    bits.opens |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, open)))} << shift;
    bits.closes |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, close)))} << shift;
  }
  return bits;
}

KERNO_WIDE_TARGET uint64_t prefix_xor_wide(uint64_t bits) {
  const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
  // Carry-less multiplication by all ones yields, in its low 64 bits, the same prefix XOR as
  // prefix_xor.
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<int64_t>(bits)), all, 0)));
}
#endif

// Walks the blocks from block up to piece_end, passing escape and string state from each block to
// the next; text_end lets the block holding the text's end be masked.
template <bool kWide>
struct PieceWalk {
  const char* block;
  const char* piece_end;
  const char* text_end;
  uint64_t odd_backslashes;
  uint64_t in_string;  // all ones while a string is open

  // Brackets and commas in strings too; false past the piece.
  [[gnu::always_inline]] bool next(BlockBits& bits, uint64_t& inside) {
    if (block >= piece_end) return false;
#if KERNO_WIDE_KERNEL
    if constexpr (kWide) {
      bits = block_bits_wide(block);
    } else {
      bits = block_bits(block);
    }
#else
    bits = block_bits(block);
#endif
    const uint64_t escaped = escaped_bytes(bits.backslashes, odd_backslashes);
    const uint64_t quotes = bits.quotes & ~escaped;
#if KERNO_WIDE_KERNEL
    if constexpr (kWide) {
      inside = prefix_xor_wide(quotes) ^ in_string;
    } else {
      inside = prefix_xor(quotes) ^ in_string;
    }
#else
    inside = prefix_xor(quotes) ^ in_string;
#endif
    // The arithmetic shift copies bit 63, whether the block ends inside a string, into every bit.
    in_string = static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
    // Quotes are left as they are, but brackets and commas in padding past the text are dropped;
    // with 10 bytes left, valid keeps the low 10 bits.
    if (const auto left = static_cast<size_t>(text_end - block); left < kBlock) {
      const uint64_t valid = (uint64_t{1} << left) - 1;
      bits.opens &= valid;
      bits.closes &= valid;
      bits.commas &= valid;
    }
    block += kBlock;
    return true;
  }
};

template <bool kWide>
[[gnu::always_inline]] inline int count_bits(uint64_t bits) {
  if constexpr (kWide) {
    return std::popcount(bits);
  } else {
    return bit_count(bits);
  }
}

// A piece's effect under both possible string states at its start, so pieces can be measured
// before the earlier ones are known.
struct PieceEffect {
  bool flips_string = false;         // an odd number of quotes open or close strings
  int64_t depth_change[2] = {0, 0};  // starting outside a string, inside one
};

template <bool kWide>
[[gnu::always_inline]] inline PieceEffect piece_effect(const char* data, const char* begin, const char* end,
                                                       const char* text_end) {
  // The walk assumes a start outside any string; depth_change[1] gets the other case from the same
  // pass.
  PieceWalk<kWide> walk{begin, end, text_end, escaped_at(data, begin), 0};
  PieceEffect effect;
  BlockBits bits;
  uint64_t inside = 0;
  while (walk.next(bits, inside)) {
    // Starting inside a string turns every byte's side over.
    effect.depth_change[0] += count_bits<kWide>(bits.opens & ~inside) - count_bits<kWide>(bits.closes & ~inside);
    effect.depth_change[1] += count_bits<kWide>(bits.opens & inside) - count_bits<kWide>(bits.closes & inside);
  }
  effect.flips_string = walk.in_string != 0;
  return effect;
}

struct PieceStart {
  bool in_string = false;
  int64_t depth = 0;
};

template <bool kWide>
[[gnu::always_inline]] inline void piece_marks(const char* data, const char* begin, const char* end,
                                               const char* text_end, PieceStart start, int levels,
                                               size_t comma_spacing, std::vector<ShallowMark>& marks,
                                               uint64_t& commas) {
  // Unlike piece_effect, this walk starts in the piece's known string state, so inside is exact.
  PieceWalk<kWide> walk{begin, end, text_end, escaped_at(data, begin), start.in_string ? ~uint64_t{0} : 0};
  int64_t depth = start.depth;
  const char* next_listed = begin;
  BlockBits bits;
  uint64_t inside = 0;
  while (walk.next(bits, inside)) {
    uint64_t opens = bits.opens & ~inside;
    uint64_t closes = bits.closes & ~inside;
    uint64_t commas_here = bits.commas & ~inside;
    const int close_count = count_bits<kWide>(closes);
    // Deeper than `levels` all through the block: nothing to list or count.
    if (depth - close_count > levels) {
      // Depth can fall by at most close_count within the block, so no bracket or comma here
      // reaches the listed levels; for example depth 5, two closes and levels 2 give 3, above 2.
      depth += count_bits<kWide>(opens) - close_count;
      continue;
    }
    const char* block = walk.block - kBlock;
    while (const uint64_t all = opens | closes | commas_here) {
      // Isolates the lowest set bit; countr_zero gives its byte, so the marks are taken in text
      // order.
      const uint64_t bit = all & (~all + 1);
      const char* at = block + std::countr_zero(all);
      if (opens & bit) {
        opens ^= bit;
        // Depth is raised first, so an opening bracket is marked with the level of the container
        // it opens; a closing one is marked before lowering, at that same level.
        if (++depth <= levels) marks.push_back({at, commas, static_cast<int>(depth), *at});
      } else if (closes & bit) {
        closes ^= bit;
        if (depth <= levels) marks.push_back({at, commas, static_cast<int>(depth), *at});
        --depth;
      } else {
        commas_here ^= bit;
        if (depth == levels) {
          // Every comma at this level is counted, but one is listed only at comma_spacing bytes or
          // more past the last listed; with spacing 100 and commas 10, 50 and 120 bytes into the
          // piece, 10 and 120 are listed and 3 counted.
          if (at >= next_listed) {
            marks.push_back({at, commas, levels, ','});
            next_listed = at + comma_spacing;
          }
          // The count is local to the piece; find_shallow_marks offsets it by the commas of
          // earlier pieces.
          ++commas;
        }
      }
    }
  }
}

// Entry points without the wide target attribute, so this code runs on any processor.
PieceEffect piece_effect_base(const char* data, const char* begin, const char* end, const char* text_end) {
  return piece_effect<false>(data, begin, end, text_end);
}

void piece_marks_base(const char* data, const char* begin, const char* end, const char* text_end, PieceStart start,
                      int levels, size_t comma_spacing, std::vector<ShallowMark>& marks, uint64_t& commas) {
  piece_marks<false>(data, begin, end, text_end, start, levels, comma_spacing, marks, commas);
}

#if KERNO_WIDE_KERNEL
KERNO_WIDE_TARGET PieceEffect piece_effect_wide(const char* data, const char* begin, const char* end,
                                                const char* text_end) {
  return piece_effect<true>(data, begin, end, text_end);
}

KERNO_WIDE_TARGET void piece_marks_wide(const char* data, const char* begin, const char* end, const char* text_end,
                                        PieceStart start, int levels, size_t comma_spacing,
                                        std::vector<ShallowMark>& marks, uint64_t& commas) {
  piece_marks<true>(data, begin, end, text_end, start, levels, comma_spacing, marks, commas);
}

bool has_wide_kernel() {
  // Tested on the first call only and kept in a static.
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                           __builtin_cpu_supports("pclmul");
  return wide;
}
#endif

std::atomic<bool> wide_kernel_allowed{true};

bool use_wide_kernel() {
#if KERNO_WIDE_KERNEL
  return wide_kernel_allowed.load(std::memory_order_relaxed) && has_wide_kernel();
#else
  return false;
#endif
}

}  // namespace

// Empty text or text whose first non-space byte is not '[' has no cuts: next returns null at once.
ElementCuts::ElementCuts(const char* data, size_t size) : data_(data), end_(data + size) {
  const char* first = data;
  while (first < end_ && is_json_space(*first)) ++first;
  done_ = first == end_ || *first != '[';
}

void ElementCuts::classify_block() {
  // The same walk as the scan in pieces, one block at a time.
  PieceWalk<false> walk{block_, end_, end_, odd_backslashes_, in_string_};
  BlockBits bits;
  uint64_t inside = 0;
  walk.next(bits, inside);
  odd_backslashes_ = walk.odd_backslashes;
  in_string_ = walk.in_string;
  opens_ = bits.opens & ~inside;
  closes_ = bits.closes & ~inside;
  commas_ = bits.commas & ~inside;
}

const char* ElementCuts::next(const char* from) {
  while (!done_) {
    // Marks are taken in text order; a comma returned mid-block leaves the later bits for the next
    // call, which is why places are asked for in increasing order.
    while (const uint64_t marks = opens_ | closes_ | commas_) {
      const uint64_t bit = marks & (~marks + 1);
      const char* at = block_ + std::countr_zero(marks);
      if (opens_ & bit) {
        opens_ ^= bit;
        ++depth_;
      } else if (closes_ & bit) {
        closes_ ^= bit;
        // Depth 0 after a close means the top-level array has ended, so no cut follows it.
        if (--depth_ <= 0) done_ = true;  // the array has ended
        if (done_) return nullptr;
      } else {
        commas_ ^= bit;
        // Commas at depth 1 separate the array's elements; those before from are passed over.
        if (depth_ == 1 && at >= from) return at;
      }
    }
    // The first call starts at data_.
    const char* following = block_ ? block_ + kBlock : data_;
    if (following >= end_) break;
    block_ = following;
    classify_block();
    const int closes = bit_count(closes_);
    // A block wholly before from is skipped by its net bracket count unless its closes could end
    // the array inside it; at depth 1 with one close it is not skipped, so that close is seen.
    if (block_ + kBlock <= from && depth_ - closes > 0) {
      depth_ += bit_count(opens_) - closes;
      opens_ = closes_ = commas_ = 0;
    }
  }
  done_ = true;
  return nullptr;
}

std::vector<ShallowMark> find_shallow_marks(const char* data, size_t size, int levels, size_t comma_spacing,
                                            size_t parts) {
  // Pieces of whole blocks, so that blocks fall where a single walk puts them.
  const size_t blocks = (size + kBlock - 1) / kBlock;
  // With size 0, blocks is 0, parts becomes 1 and piece_blocks 0, so only the end bound is pushed
  // and there are no pieces.
  parts = std::clamp<size_t>(parts, 1, std::max<size_t>(blocks, 1));
  const size_t piece_blocks = (blocks + parts - 1) / std::max<size_t>(parts, 1);
  std::vector<const char*> bounds;
  for (size_t b = 0; b < blocks; b += piece_blocks) bounds.push_back(data + b * kBlock);
  bounds.push_back(data + size);
  const size_t pieces = bounds.size() - 1;
  const char* text_end = data + size;

  std::vector<PieceEffect> effects(pieces);
  const bool wide = use_wide_kernel();
  // Each call writes only its own slot of effects.
  run_parts(pieces, [&](size_t i) {
#if KERNO_WIDE_KERNEL
    if (wide) {
      effects[i] = piece_effect_wide(data, bounds[i], bounds[i + 1], text_end);
      return;
    }
#endif
    effects[i] = piece_effect_base(data, bounds[i], bounds[i + 1], text_end);
  });
  std::vector<PieceStart> starts(pieces);
  // Piece 0 starts outside a string at depth 0; each later start applies the previous piece's
  // effect for the string state that piece started in, so depth_change[0] of +2 and an odd quote
  // count make the next piece start inside a string at depth 2.
  for (size_t i = 1; i < pieces; ++i) {
    const PieceStart& before = starts[i - 1];
    starts[i].in_string = before.in_string != effects[i - 1].flips_string;
    starts[i].depth = before.depth + effects[i - 1].depth_change[before.in_string ? 1 : 0];
  }

  std::vector<std::vector<ShallowMark>> found(pieces);
  std::vector<uint64_t> commas(pieces, 0);
  run_parts(pieces, [&](size_t i) {
#if KERNO_WIDE_KERNEL
    if (wide) {
      piece_marks_wide(data, bounds[i], bounds[i + 1], text_end, starts[i], levels, comma_spacing, found[i], commas[i]);
      return;
    }
#endif
    piece_marks_base(data, bounds[i], bounds[i + 1], text_end, starts[i], levels, comma_spacing, found[i], commas[i]);
  });
  std::vector<ShallowMark> marks;
  uint64_t commas_before = 0;
  // Piece-local comma counts are shifted by the level's commas in all earlier pieces, so
  // commas_before counts from the text's start.
  for (size_t i = 0; i < pieces; ++i) {
    for (ShallowMark mark : found[i]) {
      mark.commas_before += commas_before;
      marks.push_back(mark);
    }
    commas_before += commas[i];
  }
  return marks;
}

// Takes effect at the next find_shallow_marks call, which reads the flag once; ElementCuts always
// uses the base kernel.
void allow_wide_scan_kernel(bool allowed) { wide_kernel_allowed.store(allowed, std::memory_order_relaxed); }

}  // namespace kerno
