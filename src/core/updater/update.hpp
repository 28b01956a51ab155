#pragma once
// Client of the vendor's update service: the check for a newer version, the
// installer download with its byte counters and checks, and the start of the
// installer.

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

// An available update, as the service describes it.
struct UpdateInfo {
  std::string version;    // as sent
  std::string url;        // the installer's address, never empty
  std::string notes;      // "" when absent
  std::string signature;  // base64 Ed25519 signature of the installer; "" when absent
  bool operator==(const UpdateInfo&) const = default;
};

// Byte counters of a running download, shared between the download job and
// the update window. Each is one atomic value; no lock joins the two.
struct UpdateDownloadProgress {
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};  // 0 until the size is known
};

// This build's version.
inline constexpr std::string_view kAppVersion = KERNO_VERSION;

// The member of the update document that describes this build's installer.
#ifdef _WIN32
inline constexpr std::string_view kUpdatePlatform = "windows";
#else
inline constexpr std::string_view kUpdatePlatform = "linux";
#endif

inline constexpr uint64_t kMinInstallerSize = 1'048'576;
inline constexpr std::string_view kInvalidInstaller = "The update download isn't a valid installer. Try again later.";

// "v1.2.3" -> 1, 2, 3; a piece that is not a number counts as 0.
std::vector<uint64_t> parse_version(std::string_view text);
// Below zero, zero or above zero as `a` is older, the same or newer than `b`;
// the shorter list counts as padded with zeros.
int compare_versions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
// Whether a version text may go into a file name: only [0-9A-Za-z.+_-], no "..".
bool is_safe_version_text(std::string_view version);

// The update the document offers over `current_version`, or none.
std::optional<UpdateInfo> read_update_document(const Json& document, std::string_view current_version = kAppVersion);

// Reads "{service_base}/updates/version.json". None when no newer version is
// offered; the HTTP layer's sentence when the document cannot be had.
Result<std::optional<UpdateInfo>> check_for_update(std::string_view service_base);

void on_update_total(const std::shared_ptr<UpdateDownloadProgress>& progress, uint64_t bytes);
void on_update_bytes(const std::shared_ptr<UpdateDownloadProgress>& progress, uint64_t bytes);

// What a download is checked against and where it goes. The defaults are the
// program's; tests point them at their own key, folder and loopback service.
struct InstallerPolicy {
  std::string public_key_hex = std::string(update_public_key_hex());
  std::filesystem::path temp_folder;  // empty: the system's temporary folder
  uint64_t byte_limit = kInstallerByteLimit;
  bool require_https = true;  // loopback test services speak plain HTTP
};

// "Kerno-Setup-{version}", with ".exe" on Windows.
std::string installer_file_name(std::string_view version);

// Whether `body` is an installer this program may start: signed with the key,
// long enough, below the byte limit, with this platform's executable header.
bool is_valid_installer(std::string_view body, std::string_view signature_base64, const InstallerPolicy& policy);

// Downloads, checks and saves the installer into a new private folder under
// the temporary folder; the result is the saved file's path.
Result<std::filesystem::path> download_update(const UpdateInfo& info,
                                              const std::shared_ptr<UpdateDownloadProgress>& progress,
                                              const InstallerPolicy& policy = {});

// The installer's arguments, in order.
std::vector<std::string> installer_arguments();
// Starts the installer without waiting for it.
Status run_installer(const std::filesystem::path& path);

}  // namespace kerno
