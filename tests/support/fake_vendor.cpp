/*
 * Creates an Ed25519 key pair through OpenSSL's EVP interface, then gives its raw public key as
 * hex and signatures of messages as base64, so tests can check signed installers. It also reads
 * one header from a request the fake provider recorded. The key is made in the constructor, read
 * by every method and freed in the destructor.
 */
#include "support/fake_vendor.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace kerno::testing {

SigningKey::SigningKey() {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  // On failure the context is freed and the constructor throws before key_ is set, so the
  // destructor never runs on a half-made key.
  if (context == nullptr || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key) != 1) {
    EVP_PKEY_CTX_free(context);
    throw std::runtime_error("signing key: keygen failed");
  }
  EVP_PKEY_CTX_free(context);
  key_ = key;
}

SigningKey::~SigningKey() { EVP_PKEY_free(static_cast<EVP_PKEY*>(key_)); }

std::string SigningKey::public_hex() const {
  unsigned char raw[32];
  size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(key_), raw, &length) != 1) {
    throw std::runtime_error("signing key: no public key");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    // High nibble first: byte 0xA7 gives "a7", so the 32 raw bytes become 64 digits.
    hex.push_back(kHex[raw[i] >> 4]);
    hex.push_back(kHex[raw[i] & 15]);
  }
  return hex;
}

std::string SigningKey::sign_base64(std::string_view message) const {
  unsigned char signature[64];
  size_t length = sizeof signature;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 signs the message in one pass with no separate digest, so the digest argument is null
  // and a single EVP_DigestSign call does the work.
  bool ok = context != nullptr &&
            EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_)) == 1 &&
            EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) throw std::runtime_error("signing key: sign failed");
  // Room for padded base64 plus the NUL that EVP_EncodeBlock adds: a 64-byte signature needs
  // 4*22+1 = 89 bytes, and the resize keeps the 88 characters written.
  std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), signature, static_cast<int>(length));
  encoded.resize(static_cast<size_t>(written));
  return encoded;
}

std::string header(const SeenRequest& request, const std::string& name) {
  auto found = request.headers.find(name);
  return found == request.headers.end() ? std::string() : found->second;
}

}  // namespace kerno::testing
