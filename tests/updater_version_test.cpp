/*
 * Tests version parsing and comparison, reading the update document, and `check_for_update`
 * against a fake server. `offer()` places an entry under this build's platform key and reads it as
 * if the app ran version 0.6.0. Each case therefore checks both whether the entry is well formed
 * and whether it counts as newer.
 */
#include <gtest/gtest.h>

#include "json/dynamic.hpp"
#include "support/fake_vendor.hpp"
#include "updater/update.hpp"
#include "util/clock.hpp"

namespace kerno {
namespace {

using Numbers = std::vector<uint64_t>;

TEST(ParseVersion, ReadsNumbersLeniently) {
  struct Case {
    const char* text;
    Numbers numbers;
  };
  // The cases show that leading lowercase v's are skipped but an uppercase V is not, so "V1.2"
  // gives 0 for its first part. A part stops at its first non-digit, and spaces, a plus sign and a
  // trailing no-break space are tolerated. Empty text or an empty part counts as 0, and a number
  // above the 64-bit maximum or a negative number becomes 0.
  const Case cases[] = {
      {"0.6.0", {0, 6, 0}},
      {"v0.7", {0, 7}},
      {"vv1.2", {1, 2}},
      {"V1.2", {0, 2}},
      {"1.2.3-beta", {1, 2, 0}},
      {"  1 . +2 .3\u00a0", {1, 2, 3}},
      {"", {0}},
      {"abc", {0}},
      {"1..2", {1, 0, 2}},
      {"18446744073709551615.18446744073709551616", {18446744073709551615ull, 0}},
      {"1.-2.++3", {1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_version(c.text), c.numbers) << c.text;
}

// Parts are compared as numbers from left to right, so 0.10.0 beats 0.6.0 and 0.9.99 stays below
// 1.
TEST(CompareVersions, PadsTheShorterWithZeros) {
  EXPECT_EQ(compare_versions({0, 6}, {0, 6, 0, 0}), 0);
  EXPECT_LT(compare_versions({0, 6}, {0, 6, 0, 1}), 0);
  EXPECT_GT(compare_versions({0, 10, 0}, {0, 6, 0}), 0);
  EXPECT_LT(compare_versions({0, 9, 99}, {1}), 0);
}

// A document that fails to parse is recorded as a test failure and read as no update.
std::optional<UpdateInfo> offer(const std::string& entry) {
  auto document = Json::parse("{\"" + std::string(kUpdatePlatform) + "\":" + entry + "}");
  EXPECT_TRUE(document) << entry;
  return document ? read_update_document(*document, "0.6.0") : std::nullopt;
}

TEST(UpdateDocument, OnlyANewerVersionWithAnAddressIsAnUpdate) {
  struct Case {
    const char* version;
    bool update;
  };
  const Case cases[] = {
      {"0.6.0", false}, {"0.6", false},  {"v0.6.0", false},  {"0.6.0.0", false}, {"0.5.9", false},
      {"abc", false},   {"", false},     {"0.6.1", true},    {"0.7", true},      {"1.0", true},
      {"0.6.0.1", true}, {"0.10.0", true}, {"v0.7.0", true},
      // Newer, but not fit for a file name: no update at all.
      {"1.0/../../x", false}, {"0.7..0", false}, {"0.7.0 beta", false}, {"0.7.0\\\\x", false},
  };
  for (const Case& c : cases) {
    auto update = offer(std::string(R"({"version":")") + c.version + R"(","url":"https://dl.test/k"})");
    EXPECT_EQ(update.has_value(), c.update) << c.version;
    if (update) {
      EXPECT_EQ(update->version, c.version);
    }
  }
}

TEST(UpdateDocument, ReadsTheEntryOfThisPlatform) {
  // The URL is kept untrimmed, a non-string note and a null signature both become empty, and a
  // missing, empty or non-string URL means no update.
  auto full = offer(R"({"version":"0.7.0","url":" https://dl.test/k ","notes":"Faster","signature":"c2ln"})");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (UpdateInfo{"0.7.0", " https://dl.test/k ", "Faster", "c2ln"}));
  auto bare = offer(R"({"version":"0.7.0","url":"https://dl.test/k","notes":5,"signature":null})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, (UpdateInfo{"0.7.0", "https://dl.test/k", "", ""}));

  for (const char* entry : {R"({"version":"0.7.0"})", R"({"version":"0.7.0","url":""})",
                            R"({"version":"0.7.0","url":7})", R"("0.7.0")", "null"}) {
    EXPECT_FALSE(offer(entry)) << entry;
  }
  // An entry under another platform's key is ignored, as is a document that is not an object.
  const std::string other = kUpdatePlatform == "linux" ? "windows" : "linux";
  auto elsewhere = Json::parse("{\"" + other + R"(":{"version":"9.0","url":"https://dl.test/k"}})");
  ASSERT_TRUE(elsewhere);
  EXPECT_FALSE(read_update_document(*elsewhere, "0.6.0"));
  auto not_object = Json::parse("[1]");
  ASSERT_TRUE(not_object);
  EXPECT_FALSE(read_update_document(*not_object, "0.6.0"));
}

TEST(UpdateCheck, FetchesTheDocumentWithATimeStamp) {
  net_global_init();
  testing::FakeProvider vendor;
  vendor.set_path("/updates/version.json",
                  testing::json_answer("{\"" + std::string(kUpdatePlatform) +
                                       R"(":{"version":"99.0","url":"https://dl.test/k","notes":"n"}})"));
  // The result is an expected value whose inner optional is empty when nothing newer is offered.
  auto update = check_for_update(vendor.base());
  ASSERT_TRUE(update) << update.error();
  ASSERT_TRUE(update->has_value());
  EXPECT_EQ((*update)->version, "99.0");

  auto requests = vendor.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/updates/version.json");
  ASSERT_EQ(requests[0].params.count("t"), 1u) << requests[0].target;
  // The "t" parameter must be within 60 seconds of the current Unix time.
  EXPECT_NEAR(std::stoll(requests[0].params["t"]), unix_now(), 60);

  // Offering exactly this build's version is a successful check with no update.
  vendor.set_path("/updates/version.json", testing::json_answer("{\"" + std::string(kUpdatePlatform) + R"(":{"version":")" +
                                                                std::string(kAppVersion) + R"(","url":"https://dl.test/k"}})"));
  update = check_for_update(vendor.base());
  ASSERT_TRUE(update) << update.error();
  EXPECT_FALSE(update->has_value());
}

TEST(UpdateCheck, HttpFailuresPassThrough) {
  net_global_init();
  testing::FakeProvider vendor;
  // HTML where JSON is expected is reported as unreadable, while a 503 keeps its status in the
  // sentence.
  vendor.set_path("/updates/version.json", testing::FakeAnswer{.body = "<html>maintenance</html>", .content_type = "text/html"});
  auto unreadable = check_for_update(vendor.base());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "The server sent a response the app couldn't read. Check the server address.");

  vendor.set_path("/updates/version.json", testing::json_answer("", 503));
  auto failed = check_for_update(vendor.base());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "The provider's server had a problem (HTTP 503). Try again later.");
}

}  // namespace
}  // namespace kerno
