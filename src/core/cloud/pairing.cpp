/*
 * Client side of device pairing: builds the registration JSON and posts it, or fetches status with
 * the secret. The JSON answers become Device and DeviceStatus values, and a registration answer
 * without both code and PIN fails with a fixed message.
 */
#include "cloud/pairing.hpp"

#include <limits>

#include "json/dynamic.hpp"
#include "json/writer.hpp"
#include "text/text.hpp"

namespace kerno {

namespace {

constexpr std::string_view kUnexpectedAnswer = "The pairing service sent an unexpected answer.";

// Absent members, non-integer members and unsigned values above the int64 maximum all read as 0.
int64_t whole_number_member(const Json& object, std::string_view key) {
  auto member = object.find(key);
  if (!member) return 0;
  if (member->type() == Json::Type::Int) return member->as_i64();
  if (member->type() == Json::Type::UInt && member->as_u64() <= uint64_t(std::numeric_limits<int64_t>::max())) {
    return static_cast<int64_t>(member->as_u64());
  }
  return 0;
}

}  // namespace

std::string registration_body(std::string_view secret, const std::optional<std::string>& hwid) {
  std::string body;
  JsonWriter json(body, JsonStyle::Compact);
  // Keys go in byte order (hwid, platform, secret); a new key belongs in its sorted place to keep
  // that order.
  json.begin_object();
  if (hwid) {
    json.key("hwid");
    json.string(*hwid);
  }
  json.key("platform");
  json.string(kPairingPlatform);
  json.key("secret");
  json.string(secret);
  json.end_object();
  return body;
}

std::optional<Device> parse_device(const Json& answer) {
  std::string_view code = answer.get("code").as_string();
  std::string_view pin = answer.get("pin").as_string();
  if (code.empty() || pin.empty()) return std::nullopt;
  return Device{std::string(code), std::string(pin)};
}

DeviceStatus parse_device_status(const Json& answer) {
  DeviceStatus status;
  // The device and the playlist are parsed independently, so a status may carry either, both or
  // neither.
  status.device = parse_device(answer);
  auto playlist = answer.find("playlist");
  if (!playlist) return status;
  std::string_view link = trim_unicode(playlist->get("link").as_string());
  // A playlist whose trimmed link is empty is treated as absent, whatever its name.
  if (link.empty()) return status;
  status.playlist = PhonePlaylist{std::string(link), std::string(trim_unicode(playlist->get("name").as_string())),
                                  whole_number_member(*playlist, "updatedAt")};
  return status;
}

Result<DeviceRegistration> register_device(std::string_view service_base, std::string_view secret) {
  // Without a machine identifier the body simply omits hwid.
  auto answer = service_post(service_base, "/api/device/register", registration_body(secret, machine_id()));
  if (!answer) return fail(answer.error());
  auto device = parse_device(*answer);
  if (!device) return fail(std::string(kUnexpectedAnswer));
  return DeviceRegistration{std::move(*device)};
}

Result<DeviceStatus> fetch_device_status(std::string_view service_base, std::string_view secret) {
  auto answer = service_get(service_base, "/api/device/status", secret);
  if (!answer) return fail(answer.error());
  return parse_device_status(*answer);
}

std::string phone_playlist_url(std::string_view service_base, const Device& device) {
  return std::string(service_base) + "/playlist?code=" + url_encode(device.code) + "&pin=" + url_encode(device.pin);
}

}  // namespace kerno
