#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/vendor.hpp"
#include "json/json_fwd.hpp"
#include "net/http.hpp"
#include "util/result.hpp"

namespace kerno {

struct UpdateInfo {
  std::string version;    // as sent
  std::string url;        // the installer's address, never empty
  std::string notes;      // "" when absent
  std::string signature;  // base64 Ed25519 signature of the installer; "" when absent
  bool operator==(const UpdateInfo&) const = default;
};

// Shared by the download job and the update window; each counter is atomic on its own, no lock joins them.
struct UpdateDownloadProgress {
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};  // 0 until the size is known
};

inline constexpr std::string_view kAppVersion = KERNO_VERSION;

// The update document's member for this build's installer.
#ifdef _WIN32
inline constexpr std::string_view kUpdatePlatform = "windows";
#else
inline constexpr std::string_view kUpdatePlatform = "linux";
#endif

inline constexpr uint64_t kMinInstallerSize = 1'048'576;
inline constexpr std::string_view kInvalidInstaller = "The update download isn't a valid installer. Try again later.";

// "v1.2.3" -> 1, 2, 3; a piece that is not a number counts as 0.
std::vector<uint64_t> parse_version(std::string_view text);
// <0, 0 or >0 as `a` is older, the same or newer than `b`; the shorter list counts as padded with zeros.
int compare_versions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
// Whether a version text may go into a file name: only [0-9A-Za-z.+_-], no "..".
bool is_safe_version_text(std::string_view version);

std::optional<UpdateInfo> read_update_document(const Json& document, std::string_view current_version = kAppVersion);

// Reads "{service_base}/updates/version.json"; none when no newer version is offered.
Result<std::optional<UpdateInfo>> check_for_update(std::string_view service_base);

void on_update_total(const std::shared_ptr<UpdateDownloadProgress>& progress, uint64_t bytes);
void on_update_bytes(const std::shared_ptr<UpdateDownloadProgress>& progress, uint64_t bytes);

// The defaults are the program's; tests point them at their own key, folder and loopback service.
struct InstallerPolicy {
  std::string public_key_hex = std::string(update_public_key_hex());
  std::filesystem::path temp_folder;  // empty: the system's temporary folder
  uint64_t byte_limit = kInstallerByteLimit;
  bool require_https = true;  // loopback test services speak plain HTTP
};

std::string installer_file_name(std::string_view version);

// Signed with the key, long enough, below the byte limit, with this platform's executable header.
bool is_valid_installer(std::string_view body, std::string_view signature_base64, const InstallerPolicy& policy);

// Checked, then saved into a new private folder under the temporary folder; gives the saved file's path.
Result<std::filesystem::path> download_update(const UpdateInfo& info,
                                              const std::shared_ptr<UpdateDownloadProgress>& progress,
                                              const InstallerPolicy& policy = {});

std::vector<std::string> installer_arguments();
// Starts the installer without waiting for it.
Status run_installer(const std::filesystem::path& path);

}  // namespace kerno
