/*
 * Tests device pairing: making a device secret from random bytes, building and posting the
 * registration body, fetching and parsing device status, and building the phone page address. Each
 * network test calls net_global_init, starts a FakeProvider, points the call at its base address
 * and then inspects the recorded requests. parse_device_status is tested directly on parsed Json,
 * so answer shapes are covered without a server.
 */
#include <gtest/gtest.h>

#include <set>

#include "cloud/pairing.hpp"
#include "json/dynamic.hpp"
#include "support/fake_vendor.hpp"

namespace kerno {
namespace {

// A well-formed secret is 32 to 48 ASCII letters and digits.
bool is_secret_text(const std::string& secret) {
  if (secret.size() < 32 || secret.size() > 48) return false;
  for (char c : secret) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// All fifty draws must be distinct, which the size of the set checks.
TEST(DeviceSecret, SystemGeneratorGivesDistinctSecretsOfTheAlphabet) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto secret = generate_device_secret();
    ASSERT_TRUE(secret);
    EXPECT_TRUE(is_secret_text(*secret)) << *secret;
    seen.insert(*secret);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(DeviceSecret, DropsHighBytesAndTopsUpShortSecrets) {
  // First round: 20 usable bytes (0..19) and 28 of 248 or more; later rounds:
  // the bytes 0..47. Each byte b below 248 gives the letter at b mod 62.
  int round = 0;
  RandomFill fill = [&](std::span<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Every later byte is usable, yet each later round adds only the letters A to H, so each
      // top-up round fills 8 bytes.
      bytes[i] = static_cast<uint8_t>(round == 0 && i >= 20 ? 248 + i % 8 : i);
    }
    ++round;
    return true;
  };
  auto secret = device_secret_from(fill);
  ASSERT_TRUE(secret);
  // 20 + 8 is still short of 32, so a third round adds 8 more.
  EXPECT_EQ(round, 3);
  EXPECT_EQ(*secret, "ABCDEFGHIJKLMNOPQRST" "ABCDEFGH" "ABCDEFGH");

  RandomFill wraps = [&](std::span<uint8_t> bytes) {
    // The bytes run from 200 to 247, all below 248, so all 48 are kept.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(200 + i % 48);
    return true;
  };
  // 200 mod 62 = 14 ("O"), 247 mod 62 = 61 ("9"): a full round of 48.
  auto wrapped = device_secret_from(wraps);
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->size(), 48u);
  EXPECT_EQ(wrapped->front(), 'O');
  EXPECT_EQ(wrapped->back(), '9');
}

// When a top-up round fails after a first round of only rejected bytes, there is no secret rather
// than a short one.
TEST(DeviceSecret, NoSecretWhenTheGeneratorFails) {
  int calls = 0;
  auto fails_second_time = [&](std::span<uint8_t> bytes) {
    std::fill(bytes.begin(), bytes.end(), uint8_t{250});
    return calls++ == 0;
  };
  EXPECT_FALSE(device_secret_from(fails_second_time));
  EXPECT_FALSE(device_secret_from([](std::span<uint8_t>) { return false; }));
}

// Keys come in byte order, hwid is left out when there is no machine id, and the secret is escaped
// as a JSON string.
TEST(Registration, BodyKeysInByteOrder) {
  EXPECT_EQ(registration_body("s3cr3t", std::nullopt), R"({"platform":"linux","secret":"s3cr3t"})");
  EXPECT_EQ(registration_body("s3cr3t", std::string("linux-ab")),
            R"({"hwid":"linux-ab","platform":"linux","secret":"s3cr3t"})");
  EXPECT_EQ(registration_body("a\"b", std::nullopt), R"({"platform":"linux","secret":"a\"b"})");
}

// The pin keeps its leading space and unknown fields are ignored. The POST carries JSON headers,
// no authorization, and a body built with this machine's own id.
TEST(Registration, PostsTheBodyAndReadsTheDevice) {
  net_global_init();
  testing::FakeProvider vendor;
  vendor.set_path("/api/device/register", testing::json_answer(R"({"code":"ABC123","pin":" 0042","extra":[1]})"));
  auto registered = register_device(vendor.base(), "SECRETsecret0123456789SECRETsecret");
  ASSERT_TRUE(registered) << registered.error();
  EXPECT_EQ(registered->device, (Device{"ABC123", " 0042"}));

  auto requests = vendor.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(testing::header(requests[0], "accept"), "application/json");
  EXPECT_EQ(testing::header(requests[0], "content-type"), "application/json");
  EXPECT_EQ(testing::header(requests[0], "authorization"), "");
  EXPECT_EQ(requests[0].body, registration_body("SECRETsecret0123456789SECRETsecret", machine_id()));
}

TEST(Registration, UnusableAnswersAreErrors) {
  net_global_init();
  testing::FakeProvider vendor;
  const std::string unexpected = "The pairing service sent an unexpected answer.";
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  // An empty or missing code, a non-string code, a non-object answer, non-JSON text and a code of
  // ten mebibytes all give the same generic message. A non-200 status is reported by its number
  // whatever the body holds.
  const Case cases[] = {
      {200, R"({"code":"","pin":"1234"})", unexpected},
      {200, R"({"code":"ABC123"})", unexpected},
      {200, R"({"code":123456,"pin":"1234"})", unexpected},
      {200, R"(["ABC123","1234"])", unexpected},
      {200, "<html>busy</html>", unexpected},
      {200, "{\"code\":\"" + std::string(10'485'760, 'x') + "\",\"pin\":\"1\"}", unexpected},
      {401, R"({"error":"unknown"})", "The pairing service answered HTTP 401."},
      {503, "", "The pairing service answered HTTP 503."},
  };
  for (const Case& c : cases) {
    vendor.set_path("/api/device/register", testing::json_answer(c.body, c.status));
    auto registered = register_device(vendor.base(), "secret");
    ASSERT_FALSE(registered) << c.body.substr(0, 60);
    EXPECT_EQ(registered.error(), c.error) << c.body.substr(0, 60);
  }
}

// Status is a GET with the secret as a bearer token and no body. The playlist link and name come
// back trimmed and updatedAt as a 64-bit integer.
TEST(DeviceStatusCall, SendsTheSecretAndReadsDeviceAndPlaylist) {
  net_global_init();
  testing::FakeProvider vendor;
  vendor.set_path("/api/device/status",
                  testing::json_answer(R"({"code":"XYZ789","pin":"1111","playlist":{"link":"  http://p.test/get.php?u=1  ",)"
                                       R"("name":" Home ","updatedAt":1733000000123}})"));
  auto status = fetch_device_status(vendor.base(), "mysecret");
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->device, (Device{"XYZ789", "1111"}));
  ASSERT_TRUE(status->playlist);
  EXPECT_EQ(*status->playlist, (PhonePlaylist{"http://p.test/get.php?u=1", "Home", 1733000000123}));

  auto requests = vendor.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/device/status");
  EXPECT_EQ(testing::header(requests[0], "authorization"), "Bearer mysecret");
  EXPECT_EQ(testing::header(requests[0], "accept"), "application/json");
  EXPECT_EQ(requests[0].body, "");
}

// Only the presence of "HTTP 401" in the message is checked, not its exact wording.
TEST(DeviceStatusCall, UnknownSecretReportsHttp401) {
  net_global_init();
  testing::FakeProvider vendor;
  vendor.set_path("/api/device/status", testing::json_answer(R"({"error":"unknown device"})", 401));
  auto status = fetch_device_status(vendor.base(), "stale");
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("HTTP 401"), std::string::npos) << status.error();
}

// Device and playlist are read independently: the device needs both code and pin, and the playlist
// needs a non-blank string link. name falls back to empty. updatedAt falls back to 0 unless it is
// an integer that fits int64, negative ones included. When a key repeats, the last value wins, and
// a non-object answer yields neither part.
TEST(DeviceStatusCall, ReadsEveryAnswerForm) {
  struct Case {
    const char* answer;
    std::optional<Device> device;
    std::optional<PhonePlaylist> playlist;
  };
  const Device device{"ABC123", "9"};
  const Case cases[] = {
      {R"({"code":"ABC123","pin":"9"})", device, std::nullopt},
      {R"({"code":"ABC123","pin":"9","playlist":null})", device, std::nullopt},
      {R"({"playlist":{"link":"   "}})", std::nullopt, std::nullopt},
      {R"({"playlist":{"link":42,"name":"x"}})", std::nullopt, std::nullopt},
      {R"({"playlist":"http://a"})", std::nullopt, std::nullopt},
      {R"({"playlist":{"link":"http://a"}})", std::nullopt, PhonePlaylist{"http://a", "", 0}},
      {R"({"playlist":{"link":"http://a","name":7,"updatedAt":-5}})", std::nullopt, PhonePlaylist{"http://a", "", -5}},
      {R"({"playlist":{"link":"http://a","updatedAt":12.5}})", std::nullopt, PhonePlaylist{"http://a", "", 0}},
      {R"({"playlist":{"link":"http://a","updatedAt":"17"}})", std::nullopt, PhonePlaylist{"http://a", "", 0}},
      {R"({"playlist":{"link":"http://a","updatedAt":9223372036854775807}})", std::nullopt,
       PhonePlaylist{"http://a", "", 9223372036854775807}},
      {R"({"playlist":{"link":"http://a","updatedAt":9223372036854775808}})", std::nullopt,
       PhonePlaylist{"http://a", "", 0}},
      {R"({"code":"ABC123","pin":"9","playlist":{"link":"http://a","updatedAt":1,"updatedAt":2}})", device,
       PhonePlaylist{"http://a", "", 2}},
      {R"([1,2])", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto answer = Json::parse(c.answer);
    ASSERT_TRUE(answer) << c.answer;
    DeviceStatus status = parse_device_status(*answer);
    EXPECT_EQ(status.device, c.device) << c.answer;
    EXPECT_EQ(status.playlist, c.playlist) << c.answer;
  }
}

// Code and pin are percent-encoded as query values, including spaces, ampersands and slashes.
TEST(PhonePage, AddressCarriesEncodedCodeAndPin) {
  EXPECT_EQ(phone_playlist_url("https://kerno.example", Device{"ABC123", "0042"}),
            "https://kerno.example/playlist?code=ABC123&pin=0042");
  EXPECT_EQ(phone_playlist_url("https://kerno.example", Device{"a b&c", "1/2"}),
            "https://kerno.example/playlist?code=a%20b%26c&pin=1%2F2");
}

}  // namespace
}  // namespace kerno
