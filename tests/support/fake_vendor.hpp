#pragma once
// Pieces for tests of the vendor-service clients: an Ed25519 key pair for
// signing test installers, and the header of a request the fake service saw.
// The service itself is a FakeProvider (support/fake_provider.hpp) with
// answers set by path.

#include <string>
#include <string_view>

#include "support/fake_provider.hpp"

namespace kerno::testing {

// A fresh Ed25519 key pair.
class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  // The raw public key as 64 hex digits.
  std::string public_hex() const;
  // The signature of `message`, base64.
  std::string sign_base64(std::string_view message) const;

 private:
  void* key_ = nullptr;  // EVP_PKEY
};

// A request header's value, "" when it was not sent; `name` in lower case.
std::string header(const SeenRequest& request, const std::string& name);

}  // namespace kerno::testing
