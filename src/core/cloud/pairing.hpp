#pragma once
// Client of the vendor's pairing service: a phone sends a playlist link to
// this computer. The computer registers once with a random secret and gets a
// short device code and PIN; the user enters them on the phone page; the
// computer then polls the service with its secret and imports what it finds.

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

// The answer of a successful registration.
struct DeviceRegistration {
  Device device;
  bool operator==(const DeviceRegistration&) const = default;
};

// A playlist sent from the phone. `link` is trimmed and never empty; `name`
// is trimmed and may be empty; `updated_at` is the service's "updatedAt" as
// sent, 0 when it is absent or not a whole number.
struct PhonePlaylist {
  std::string link;
  std::string name;
  int64_t updated_at = 0;
  bool operator==(const PhonePlaylist&) const = default;
};

// The answer of a status call; neither part is an error when missing.
struct DeviceStatus {
  std::optional<Device> device;
  std::optional<PhonePlaylist> playlist;
  bool operator==(const DeviceStatus&) const = default;
};

// A QR code: `size` modules per side, row by row from the top, each row from
// the left; 1 is dark, 0 light. No quiet zone around it.
struct QrMatrix {
  int32_t size = 0;
  std::vector<uint8_t> modules;
  bool operator==(const QrMatrix&) const = default;
};

// Fills its argument with random bytes; false when no strong source answers.
using RandomFill = std::function<bool(std::span<uint8_t>)>;

// A new device secret: 32 to 48 characters from A-Z, a-z, 0-9. None when the
// system's random generator does not answer (the caller tries again later).
std::optional<std::string> generate_device_secret();
// The same from the given source of random bytes.
std::optional<std::string> device_secret_from(const RandomFill& fill);

// The platform word the service is told ("platform").
#ifdef _WIN32
inline constexpr std::string_view kPairingPlatform = "windows";
#else
inline constexpr std::string_view kPairingPlatform = "linux";
#endif

// What this computer sends as "hwid": "linux-" and a hex digest derived from
// the system's machine identifier (the identifier itself stays private).
// None when the system has no identifier.
std::optional<std::string> machine_id();
// The derivation alone, for a raw identifier; none for one of fewer than 8
// characters.
std::optional<std::string> derive_machine_id(std::string_view raw_id);

// The machine GUID in the output of `reg query HKLM\SOFTWARE\Microsoft\Cryptography
// /v MachineGuid` (the Windows source of the identifier); none when the output
// has no usable MachineGuid line.
std::optional<std::string> parse_machine_guid(std::string_view reg_output);

// The registration request body: compact JSON with its keys in byte order
// ("hwid" only when there is one, "platform", "secret").
std::string registration_body(std::string_view secret, const std::optional<std::string>& hwid);

// `service_base` is the pairing service's address ("https://host", no
// trailing slash): vendor_base_url() in the program.
Result<DeviceRegistration> register_device(std::string_view service_base, std::string_view secret);
Result<DeviceStatus> fetch_device_status(std::string_view service_base, std::string_view secret);

// A device from an object whose "code" and "pin" are both non-empty texts.
std::optional<Device> parse_device(const Json& answer);
DeviceStatus parse_device_status(const Json& answer);

// The phone page address that the QR code shows.
std::string phone_playlist_url(std::string_view service_base, const Device& device);

// The QR code of `text` at error correction level Medium; none when the text
// is too long for any QR code.
std::optional<QrMatrix> make_qr(std::string_view text);

// A six-character code as "ABC-DEF"; any other code unchanged.
std::string format_device_code(std::string_view code);

}  // namespace kerno
