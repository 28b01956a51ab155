/*
 * Cleans text for search and messages: lower-casing, NFC composition, trimming Unicode white
 * space, and cutting a server out of a typed address. Folding for search is lower-casing followed
 * by composing, and prepare_query trims before it folds. to_lower_into takes a byte loop for ASCII
 * and otherwise uses a per-thread ICU root case map; compose_in_place calls ICU only when a byte
 * reaches 0xCC and ICU reports the text as not yet normalized. When ICU fails or a size exceeds
 * its int32_t lengths, the text is left unchanged or copied as given.
 */
#include "text/text.hpp"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "text/utf8.hpp"

namespace kerno {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* root_case_map() {
  // One per thread: a case map is cheap, and this keeps lower-casing free of locks.
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale selects ICU's root case rules; if opening fails the pointer is null and
    // to_lower_into falls back to copying the text.
    return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
  }();
  return map.get();
}

// Nothing below U+0300 changes when composed; in UTF-8 such text has no
// byte from 0xCC up.
bool may_compose(std::string_view text) { return highest_byte(text) >= 0xCC; }

}  // namespace

void compose_in_place(std::string& text) {
  // ICU takes int32_t lengths, so longer text is left as it is.
  if (!may_compose(text) || text.size() > INT32_MAX) return;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) return;
  const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
  // Most names are composed already: checked without a copy.
  if (nfc->isNormalizedUTF8(piece, status) || U_FAILURE(status)) return;
  std::string composed;
  composed.reserve(text.size());
  icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(text.size()));
  status = U_ZERO_ERROR;
  nfc->normalizeUTF8(0, piece, sink, nullptr, status);
  // `text` is replaced only on success; on any failure it keeps its original bytes.
  if (U_SUCCESS(status)) text.swap(composed);
}

void fold_for_search_into(std::string_view text, std::string& out) {
  to_lower_into(text, out);
  compose_in_place(out);
}

std::string fold_for_search(std::string_view text) {
  std::string out;
  fold_for_search_into(text, out);
  return out;
}

bool is_ascii(std::string_view text) {
  uint8_t any_high = 0;
  // OR-ing every byte leaves bit 7 set if any byte has it: 'a' (0x61) | 0xC3 = 0xE3.
  for (char c : text) any_high |= static_cast<uint8_t>(c);
  return (any_high & 0x80) == 0;
}

void to_lower_into(std::string_view text, std::string& out) {
  out.clear();
  if (is_ascii(text)) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    return;
  }
  UCaseMap* map = root_case_map();
  // The bound keeps both `size + 16` and the retried `length + 1` inside int32_t.
  if (map == nullptr || text.size() > INT32_MAX / 4) {
    out.assign(text);
    return;
  }
  // Lower case rarely grows text; one retry covers the cases where it does.
  int32_t capacity = static_cast<int32_t>(text.size()) + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(static_cast<size_t>(capacity));
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(map, out.data(), capacity, text.data(),
                                          static_cast<int32_t>(text.size()), &status);
    // On overflow ICU still returns the full length it needs; one extra byte leaves room for its
    // terminator, so the second attempt fits.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = length + 1;
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<size_t>(length));
    return;
  }
  // Reached after an ICU error or a second overflow: the text is copied unlowered.
  out.assign(text);
}

std::string to_lower(std::string_view text) {
  std::string out;
  to_lower_into(text, out);
  return out;
}

std::string_view trim_unicode(std::string_view text) {
  // Most texts start and end with a visible ASCII character: nothing to trim,
  // and no need to decode anything.
  auto visible_ascii = [](char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F; };
  if (text.empty() || (visible_ascii(text.front()) && visible_ascii(text.back()))) return text;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // An ill-formed sequence stops the scan, so bytes that are not valid UTF-8 are never trimmed.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    // `start` is the lower bound, so the backward scan never steps into what the forward scan
    // already trimmed.
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::string prepare_query(std::string_view text) { return fold_for_search(trim_unicode(text)); }

std::string server_as_typed(std::string_view address) {
  // Any '@', even one in the path, gives the same string as an empty server.
  if (address.find('@') != std::string_view::npos) return "\xE2\x80\xA6";
  if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  const std::string_view server = trim_unicode(address.substr(0, address.find_first_of("/?#\\")));
  return server.empty() ? "\xE2\x80\xA6" : std::string(server);
}

}  // namespace kerno
