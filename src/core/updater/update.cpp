/*
 * Finds, fetches, checks and starts a program update. check_for_update reads the service's version
 * document, and read_update_document keeps this platform's entry only when its version is newer
 * and made of allowed characters. download_update refuses unsigned or non-HTTPS offers before
 * downloading and counts bytes into the shared progress. It then accepts the body only if
 * is_valid_installer passes its size, executable header and Ed25519 signature against the policy
 * key. It saves the body in a temporary folder, and run_installer starts the saved file detached
 * with fixed arguments.
 */
#include "updater/update.hpp"

#include <openssl/evp.h>

#include <charconv>
#include <chrono>

#include "json/dynamic.hpp"
#include "platform/private_files.hpp"
#include "platform/process.hpp"
#include "text/ascii.hpp"
#include "text/base64.hpp"
#include "text/text.hpp"
#include "util/clock.hpp"

namespace kerno {

namespace {

constexpr std::string_view kProductName = "Kerno";
constexpr std::chrono::milliseconds kDownloadReadTimeout{120'000};

// Pieces that are empty or not numbers count as 0: "1.x" reads as 1.0.
uint64_t parse_version_piece(std::string_view piece) { return parse_unsigned_decimal(trim_unicode(piece)).value_or(0); }

std::optional<std::string> decode_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // Both characters must be hex digits: "g1" ends the decoding with nullopt.
    if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

bool verify_ed25519(std::string_view message, std::string_view signature, std::string_view public_key) {
  // A key of the wrong length gives null here, and the signature then fails.
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char*>(public_key.data()),
                                              public_key.size());
  if (key == nullptr) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 takes no digest, so the digest argument is null and the whole message is verified at
  // once.
  bool valid = context != nullptr && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
               EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return valid;
}

bool has_executable_header(std::string_view body) {
#ifdef _WIN32
  return body.starts_with("MZ");
#else
  // An ELF image or a script starting with "#!" counts as a program outside Windows; Windows needs
  // the "MZ" header.
  return body.starts_with("\x7f" "ELF") || body.starts_with("#!");
#endif
}

}  // namespace

std::vector<uint64_t> parse_version(std::string_view text) {
  // "v2.10.1" gives {2, 10, 1}; an empty text gives {0}.
  text = trim_unicode(text);
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  std::vector<uint64_t> numbers;
  while (true) {
    size_t dot = text.find('.');
    numbers.push_back(parse_version_piece(text.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return numbers;
}

int compare_versions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  // Missing pieces count as 0, so "1.2" equals "1.2.0", and pieces compare as numbers, so "1.10"
  // is newer than "1.9".
  size_t length = std::max(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    uint64_t left = i < a.size() ? a[i] : 0;
    uint64_t right = i < b.size() ? b[i] : 0;
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

bool is_safe_version_text(std::string_view version) {
  // No "..", and only letters, digits, '.', '+', '_' and '-', so no path separator can appear.
  if (version.empty() || version.find("..") != std::string_view::npos) return false;
  for (char c : version) {
    bool allowed = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
                   c == '+' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::optional<UpdateInfo> read_update_document(const Json& document, std::string_view current_version) {
  auto entry = document.find(kUpdatePlatform);
  if (!entry) return std::nullopt;
  std::string_view url = entry->get("url").as_string();
  if (url.empty()) return std::nullopt;
  std::string_view version = entry->get("version").as_string();
  // An equal or older version is no update, whatever else the entry holds.
  if (compare_versions(parse_version(version), parse_version(current_version)) <= 0) return std::nullopt;
  // The version names the saved file: one that could leave the folder or confuse a name is no update.
  if (!is_safe_version_text(version)) return std::nullopt;
  return UpdateInfo{std::string(version), std::string(url), std::string(entry->get("notes").as_string()),
                    std::string(entry->get("signature").as_string())};
}

Result<std::optional<UpdateInfo>> check_for_update(std::string_view service_base) {
  // The time in the query gives a new address each second; a clock before 1970 counts as 0.
  int64_t now = std::max<int64_t>(unix_now(), 0);
  std::string address = std::string(service_base) + "/updates/version.json?t=" + std::to_string(now);
  auto document = http_get_json(address, no_progress(), no_progress());
  // A failed request is an error, while a document with no newer version for this platform is a
  // success holding nullopt.
  if (!document) return fail(document.error());
  return read_update_document(*document);
}

void on_update_total(const std::shared_ptr<UpdateDownloadProgress>& progress, uint64_t bytes) {
  // The total replaces any earlier value, while received bytes accumulate across calls.
  progress->total.store(bytes);
}

void on_update_bytes(const std::shared_ptr<UpdateDownloadProgress>& progress, uint64_t bytes) {
  progress->received.fetch_add(bytes);
}

std::string installer_file_name(std::string_view version) {
#ifdef _WIN32
  constexpr std::string_view kExtension = ".exe";
#else
  constexpr std::string_view kExtension = "";
#endif
  // Version "2.1.0" gives "Kerno-Setup-2.1.0.exe" on Windows and no extension elsewhere.
  return std::string(kProductName) + "-Setup-" + std::string(version) + std::string(kExtension);
}

bool is_valid_installer(std::string_view body, std::string_view signature_base64, const InstallerPolicy& policy) {
  // A body that reached the limit was cut short: what arrived is not the installer.
  if (body.size() < kMinInstallerSize || body.size() >= policy.byte_limit) return false;
  if (!has_executable_header(body)) return false;
  // A key that is not hex, or a signature that is not base64, fails the check.
  auto key = decode_hex(policy.public_key_hex);
  auto signature = decode_base64(signature_base64);
  return key && signature && verify_ed25519(body, *signature, *key);
}

Result<std::filesystem::path> download_update(const UpdateInfo& info,
                                              const std::shared_ptr<UpdateDownloadProgress>& progress,
                                              const InstallerPolicy& policy) {
  // Refuse before downloading what could never be accepted.
  if (policy.require_https && !starts_with_ignoring_ascii_case(info.url, "https://")) return fail(std::string(kInvalidInstaller));
  // The version is checked again because it names the saved file.
  if (info.signature.empty() || policy.public_key_hex.empty() || !is_safe_version_text(info.version)) {
    return fail(std::string(kInvalidInstaller));
  }

  // Each callback keeps its own hold on the counters until the download ends.
  ByteCallback on_total = [progress](uint64_t bytes) { on_update_total(progress, bytes); };
  ByteCallback on_bytes = [progress](uint64_t bytes) { on_update_bytes(progress, bytes); };
  // The download is capped at byte_limit; a body that reaches the cap is rejected by
  // is_valid_installer.
  auto body = http_download(info.url, policy.byte_limit, kDownloadReadTimeout, on_total, on_bytes);
  // The update comes from the program's own service: nothing the TV provider could mend.
  if (!body) return fail("Couldn't download the update (" + body.error() + "). Try again later.");
  // Every rejection of the body gives the same kInvalidInstaller message.
  if (!is_valid_installer(*body, info.signature, policy)) return fail(std::string(kInvalidInstaller));

  std::filesystem::path folder = policy.temp_folder;
  // With no folder in the policy, the system's temporary folder is used.
  if (folder.empty()) {
    std::error_code error;
    folder = std::filesystem::temp_directory_path(error);
    if (error) return fail("Couldn't save the update (" + error.message() + ").");
  }
  auto saved = platform::save_private_program(folder, std::string(kProductName) + "-update-",
                                              installer_file_name(info.version), *body);
  if (!saved) return fail("Couldn't save the update (" + saved.error() + ").");
  return std::move(*saved);
}

std::vector<std::string> installer_arguments() { return {"/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS"}; }

Status run_installer(const std::filesystem::path& path) {
  // An absolute path, so the name is never looked up on PATH.
  std::error_code error;
  std::string program = std::filesystem::absolute(path, error).string();
  if (error) return fail("Couldn't start the installer (" + error.message() + ").");
  Status started = platform::spawn_detached(program, installer_arguments());
  // Success returns an empty Status.
  if (started) return {};
  // The process layer says "Couldn't start {program}: {reason}"; keep the reason.
  std::string_view reason = started.error();
  std::string prefix = "Couldn't start " + program + ": ";
  // A reason without the expected prefix is kept whole.
  if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());
  return fail("Couldn't start the installer (" + std::string(reason) + ").");
}

}  // namespace kerno
