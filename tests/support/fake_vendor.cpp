#include "support/fake_vendor.hpp"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <stdexcept>

namespace kerno::test {

FakeVendor::FakeVendor() : server_(std::make_unique<httplib::Server>()) {
  auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    VendorRequest seen{request.method,
                       request.path,
                       {},
                       request.get_header_value("Accept"),
                       request.get_header_value("Authorization"),
                       request.get_header_value("Content-Type"),
                       request.body};
    if (auto mark = request.target.find('?'); mark != std::string::npos) seen.query = request.target.substr(mark + 1);
    requests_.push_back(std::move(seen));
    auto found = answers_.find(request.path);
    if (found == answers_.end()) {
      response.status = 404;
      return;
    }
    response.status = found->second.status;
    response.set_content(found->second.body, found->second.content_type.c_str());
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("fake vendor: no loopback port");
  base_ = "http://127.0.0.1:" + std::to_string(port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the server runs would be lost, and the join would hang.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeVendor::~FakeVendor() {
  server_->stop();
  thread_.join();
}

void FakeVendor::answer(const std::string& path, int status, std::string body, std::string content_type) {
  std::lock_guard lock(mutex_);
  answers_[path] = Answer{status, std::move(body), std::move(content_type)};
}

std::vector<VendorRequest> FakeVendor::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

SigningKey::SigningKey() {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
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
    hex.push_back(kHex[raw[i] >> 4]);
    hex.push_back(kHex[raw[i] & 15]);
  }
  return hex;
}

std::string SigningKey::sign_base64(std::string_view message) const {
  unsigned char signature[64];
  size_t length = sizeof signature;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context != nullptr &&
            EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_)) == 1 &&
            EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) throw std::runtime_error("signing key: sign failed");
  std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), signature, static_cast<int>(length));
  encoded.resize(static_cast<size_t>(written));
  return encoded;
}

}  // namespace kerno::test
