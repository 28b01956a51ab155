#pragma once
// A phone sends a playlist link through the vendor's pairing service: this computer registers once with a random
// secret for a device code and PIN that the user enters on the phone page, then polls with the secret.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "net/http.hpp"
#include "util/result.hpp"

namespace kerno {

struct DeviceRegistration {
  Device device;
  bool operator==(const DeviceRegistration&) const = default;
};

// `link` is trimmed and never empty; `name` is trimmed and may be empty; `updated_at` is "updatedAt" as sent,
// 0 when it is absent or not a whole number.
struct PhonePlaylist {
  std::string link;
  std::string name;
  int64_t updated_at = 0;
  bool operator==(const PhonePlaylist&) const = default;
};

struct DeviceStatus {
  std::optional<Device> device;
  std::optional<PhonePlaylist> playlist;
  bool operator==(const DeviceStatus&) const = default;
};

// `size` × `size` modules row by row from the top left; 1 is dark, 0 light; no quiet zone.
struct QrMatrix {
  int32_t size = 0;
  std::vector<uint8_t> modules;
  bool operator==(const QrMatrix&) const = default;
};

using RandomFill = std::function<bool(std::span<uint8_t>)>;

// 32 to 48 characters from A-Z, a-z, 0-9; none when the system's random source fails (the caller retries later).
std::optional<std::string> generate_device_secret();
std::optional<std::string> device_secret_from(const RandomFill& fill);

#ifdef _WIN32
inline constexpr std::string_view kPairingPlatform = "windows";
#else
inline constexpr std::string_view kPairingPlatform = "linux";
#endif

// The "hwid": "linux-" and a keyed digest of the machine identifier, which stays private; none without one.
std::optional<std::string> machine_id();
// None for an identifier of fewer than 8 characters.
std::optional<std::string> derive_machine_id(std::string_view raw_id);

// From the output of `reg query HKLM\SOFTWARE\Microsoft\Cryptography /v MachineGuid`, the Windows identifier.
std::optional<std::string> parse_machine_guid(std::string_view reg_output);

// Compact JSON, keys in byte order; "hwid" only when there is one.
std::string registration_body(std::string_view secret, const std::optional<std::string>& hwid);

// `service_base`: "https://host" without a trailing slash, vendor_base_url() in the program.
Result<DeviceRegistration> register_device(std::string_view service_base, std::string_view secret);
Result<DeviceStatus> fetch_device_status(std::string_view service_base, std::string_view secret);

// None unless "code" and "pin" are both non-empty texts.
std::optional<Device> parse_device(const Json& answer);
DeviceStatus parse_device_status(const Json& answer);

std::string phone_playlist_url(std::string_view service_base, const Device& device);

// Error correction Medium; none when the text is too long for any QR code.
std::optional<QrMatrix> make_qr(std::string_view text);

// A six-character code as "ABC-DEF"; any other code unchanged.
std::string format_device_code(std::string_view code);

}  // namespace kerno
