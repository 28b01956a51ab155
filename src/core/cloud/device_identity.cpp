/*
 * Derives the device identifier sent when pairing. A raw machine identifier, read from the
 * platform or parsed from Windows registry query output, must have at least eight code points. It
 * is then run through HMAC-SHA256 keyed with a fixed string and written as lowercase hex after a
 * prefix. Six-character device codes are also split for display here.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "cloud/pairing.hpp"
#include "net/http.hpp"
#include "platform/machine_id.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

// Keyed, so the "hwid" sent cannot be matched with the identifier other programs see.
constexpr std::string_view kMachineIdKey = "Kerno pairing machine identifier v1";
constexpr size_t kMinMachineIdLength = 8;

size_t code_point_count(std::string_view text) {
  size_t count = 0;
  // Counts the bytes that are not UTF-8 continuation bytes, which equals the code points in valid
  // UTF-8: "héllo" has six bytes and five code points.
  for (char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

std::string_view last_word(std::string_view line) {
  const auto* data = reinterpret_cast<const uint8_t*>(line.data());
  int32_t at = 0;
  const auto length = static_cast<int32_t>(line.size());
  size_t word_start = 0;
  size_t word_end = 0;
  bool in_word = false;
  while (at < length) {
    int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(data, at, length, c);
    // Invalid bytes decode to a negative c and count as part of a word.
    if (c >= 0 && u_isUWhiteSpace(c)) {
      in_word = false;
      continue;
    }
    if (!in_word) word_start = static_cast<size_t>(start);
    in_word = true;
    word_end = static_cast<size_t>(at);
  }
  // Returns the last run of non-whitespace; a line of only spaces gives an empty view.
  return line.substr(word_start, word_end - word_start);
}

}  // namespace

std::optional<std::string> parse_machine_guid(std::string_view reg_output) {
  // text owns the decoded bytes: every view below points into it, and the result is copied out
  // before return.
  std::string text = decode_utf8_lossy(std::string_view(reg_output));
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t line_end = rest.find('\n');
    std::string_view line = rest.substr(0, line_end);
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find("MachineGuid") == std::string_view::npos) continue;
    std::string_view guid = trim_unicode(last_word(line));
    // The first line naming MachineGuid decides the result: a short value gives none without
    // looking at later lines.
    if (code_point_count(guid) < kMinMachineIdLength) return std::nullopt;
    return std::string(guid);
  }
  return std::nullopt;
}

std::optional<std::string> derive_machine_id(std::string_view raw_id) {
  if (code_point_count(raw_id) < kMinMachineIdLength) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // HMAC fills 32 bytes for SHA-256, so the id is the prefix plus 64 hex digits.
  if (HMAC(EVP_sha256(), kMachineIdKey.data(), static_cast<int>(kMachineIdKey.size()),
           reinterpret_cast<const unsigned char*>(raw_id.data()), raw_id.size(), digest, &digest_length) == nullptr) {
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "linux-";
  for (unsigned int i = 0; i < digest_length; ++i) {
    id.push_back(kHex[digest[i] >> 4]);
    id.push_back(kHex[digest[i] & 15]);
  }
  return id;
}

std::string format_device_code(std::string_view code) {
  if (code_point_count(code) != 6) return std::string(code);
  // Split after the third character, which may take more than one byte.
  size_t split = 0;
  for (int seen = 0; split < code.size(); ++split) {
    // seen counts lead bytes and the loop stops at the fourth. So "ABCDEF" splits at byte 3 into
    // "ABC-DEF", and a two-byte first letter moves the split to byte 4.
    if ((static_cast<unsigned char>(code[split]) & 0xC0) != 0x80 && seen++ == 3) break;
  }
  return std::string(code.substr(0, split)) + "-" + std::string(code.substr(split));
}

std::optional<std::string> machine_id() {
  auto raw = platform::read_machine_id();
  if (!raw) return std::nullopt;
  return derive_machine_id(*raw);
}

}  // namespace kerno
