#pragma once
// A stand-in for the vendor's pairing and update services on 127.0.0.1, and
// an Ed25519 key pair for signing test installers.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace kerno::test {

struct VendorRequest {
  std::string method;
  std::string path;
  std::string query;  // "t=123" for "/x?t=123"
  std::string accept;
  std::string authorization;
  std::string content_type;
  std::string body;
};

class FakeVendor {
 public:
  FakeVendor();
  ~FakeVendor();
  FakeVendor(const FakeVendor&) = delete;
  FakeVendor& operator=(const FakeVendor&) = delete;

  // "http://127.0.0.1:{port}", no trailing slash.
  const std::string& base() const { return base_; }

  // How requests to `path` (GET or POST) are answered; unset paths get 404.
  void answer(const std::string& path, int status, std::string body,
              std::string content_type = "application/json");

  std::vector<VendorRequest> requests() const;

 private:
  struct Answer {
    int status = 404;
    std::string body;
    std::string content_type;
  };

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<VendorRequest> requests_;
};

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

}  // namespace kerno::test
