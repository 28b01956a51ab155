/*
 * Generates the device secret from random bytes. Each round keeps only bytes below 248 and maps
 * them onto 62 letters and digits; results that come out short are topped up from further rounds
 * until they reach at least 32 characters.
 */
#include <array>

#include "cloud/pairing.hpp"
#include "platform/random.hpp"

namespace kerno {

namespace {

constexpr std::string_view kSecretAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSecretBytes = 48;
constexpr size_t kMinSecretLength = 32;
constexpr size_t kTopUpLength = 8;

// Only bytes below 248 (4 × 62) are used, so every character is equally likely.
std::optional<std::string> secret_round(const RandomFill& fill) {
  std::array<uint8_t, kSecretBytes> bytes{};
  if (!fill || !fill(bytes)) return std::nullopt;
  std::string text;
  text.reserve(kSecretBytes);
  for (uint8_t byte : bytes) {
    if (byte < 248) text.push_back(kSecretAlphabet[byte % kSecretAlphabet.size()]);
  }
  return text;
}

}  // namespace

std::optional<std::string> device_secret_from(const RandomFill& fill) {
  auto secret = secret_round(fill);
  // A round keeps about 46 of its 48 bytes on average. When the result is under 32, each extra
  // round adds at most 8, so a topped-up secret stays under 40. A failing fill at any round gives
  // none.
  while (secret && secret->size() < kMinSecretLength) {
    auto more = secret_round(fill);
    if (!more) return std::nullopt;
    secret->append(more->substr(0, kTopUpLength));
  }
  return secret;
}

std::optional<std::string> generate_device_secret() {
  return device_secret_from([](std::span<uint8_t> bytes) { return platform::fill_random_bytes(bytes); });
}

}  // namespace kerno
