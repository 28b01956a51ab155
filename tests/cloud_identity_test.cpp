/*
 * Tests the device identity helpers: parse_machine_guid reading registry query output,
 * derive_machine_id turning a raw id into a prefixed hex digest, and format_device_code splitting
 * six-character codes.
 */
#include <gtest/gtest.h>


#include "cloud/pairing.hpp"

namespace kerno {
namespace {

// Per the cases, the value needs at least eight characters, counted as characters, not bytes. Only
// the first MachineGuid line is read, so a short first line fails even when a later line is long
// enough.
TEST(MachineGuid, ReadsTheLastWordOfTheMachineGuidLine) {
  struct Case {
    std::string output;
    std::optional<std::string> guid;
  };
  const Case cases[] = {
      {"\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n"
       "    MachineGuid    REG_SZ    1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\r\n\r\n",
       "1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
      // Unicode white space separates words too; only the first such line counts.
      {"MachineGuid\tREG_SZ\u00a0abcdefgh\nMachineGuid REG_SZ zzzzzzzzzz\n", "abcdefgh"},
      {"MachineGuid REG_SZ abcdefg\n", std::nullopt},
      {"MachineGuid REG_SZ abcdefg\nMachineGuid REG_SZ abcdefgh\n", std::nullopt},
      {"ERROR: The system was unable to find the specified registry key or value.\r\n", std::nullopt},
      {"", std::nullopt},
      // An invalid byte becomes U+FFFD and counts as one character.
      {"MachineGuid REG_SZ abcdefg\xff", "abcdefg\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_machine_guid(c.output), c.guid) << c.output;
}

// The id is "linux-" plus 64 lower-case hex digits. It is stable for the same input, changes when
// one character changes, never contains the raw id, and is refused for inputs shorter than eight
// characters.
TEST(MachineId, SendsAnAppSpecificDigestNeverTheRawId) {
  const std::string raw = "3d1219c7c4c5404aaa1f6d2a48adfda4";
  auto id = derive_machine_id(raw);
  ASSERT_TRUE(id);
  ASSERT_EQ(id->size(), 6u + 64u) << *id;
  EXPECT_TRUE(id->starts_with("linux-")) << *id;
  EXPECT_EQ(id->find_first_not_of("0123456789abcdef", 6), std::string::npos) << *id;
  EXPECT_EQ(id->find(raw), std::string::npos);
  EXPECT_EQ(derive_machine_id(raw), id);
  EXPECT_NE(derive_machine_id("3d1219c7c4c5404aaa1f6d2a48adfda5"), id);
  EXPECT_FALSE(derive_machine_id("1234567"));
  EXPECT_TRUE(derive_machine_id("12345678"));
}

// Length is counted in characters, so accented six-letter codes are split too, while other lengths
// pass through unchanged.
TEST(DeviceCode, SixCharactersGetAHyphenInTheMiddle) {
  struct Case {
    const char* code;
    const char* shown;
  };
  const Case cases[] = {
      {"ABCDEF", "ABC-DEF"}, {"ABC123", "ABC-123"}, {"ABCDE", "ABCDE"},   {"ABCDEFG", "ABCDEFG"},
      {"", ""},              {"ÄBCDÉF", "ÄBC-DÉF"}, {"ÄÄÄÄÄ", "ÄÄÄÄÄ"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_device_code(c.code), c.shown) << c.code;
}

}  // namespace
}  // namespace kerno
