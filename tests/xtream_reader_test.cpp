/*
 * Table-driven tests for the Xtream helpers: server address clean-up, request and stream address
 * building, lenient JSON readers for integers, strings and years, entry listing, category lookup
 * and EPG text decoding. Most tests loop over pairs of input and expected output. Each check
 * streams the key or input, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/xtream_tree_reader.hpp"
#include "xtream/details.hpp"
#include "xtream/lenient.hpp"
#include "xtream/xtream.hpp"

namespace kerno {
namespace {

using testing::json_year_field;
using testing::lookup_category_name;

// EXPECT is used here rather than ASSERT because gtest's ASSERT macros cannot be used in a
// function that returns a value. On bad input the test is marked failed and a default Json is
// returned, so the caller still runs.
Json parse(const std::string& text) {
  auto parsed = Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed : Json();
}

TEST(XtreamReaders, NormalizeServerUrl) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  host:8080/player_api.php  ", "http://host:8080"},
      {"https://host/get.php", "https://host"},
      {"https://host/get.php/", "https://host"},
      {"host/get.php / ", "http://host"},
      {"host///", "http://host"},
      {"HTTP://Host/GET.PHP", "HTTP://Host/GET.PHP"},
      {"http://host/player_api.php/get.php", "http://host"},
      {"http://host/get.php/player_api.php", "http://host"},
      {"", "http://"},
      {" \u00A0 ", "http://"},
      {"http:///", "http://"},
      {"host/path/", "http://host/path"},
  };
  for (const auto& [typed, normalised] : cases) {
    EXPECT_EQ(normalize_server_url(typed), normalised) << typed;
    // A stored address goes through the same step when its playlist is edited.
    EXPECT_EQ(normalize_server_url(normalised), normalised) << typed;
  }
}

TEST(XtreamReaders, RequestAndStreamAddresses) {
  // All three arguments are trimmed, and the server also goes through normalize_server_url.
  XtreamClient client = xtream_client_new(" host:80/ ", " joe smith ", " p&ss ");
  EXPECT_EQ(client, (XtreamClient{"http://host:80", "joe smith", "p&ss"}));
  // In the query, the credentials are percent-encoded (space as %20, & as %26). An empty action
  // adds no action parameter, and the extra text is appended verbatim.
  EXPECT_EQ(xtream_api_url(client, ""), "http://host:80/player_api.php?username=joe%20smith&password=p%26ss");
  EXPECT_EQ(xtream_api_url(client, "get_series_info", "&series_id=7"),
            "http://host:80/player_api.php?username=joe%20smith&password=p%26ss&action=get_series_info&series_id=7");
  // The stream path puts username and password in raw, unlike the query above.
  EXPECT_EQ(xtream_stream_url(client, "live", "42", "ts"), "http://host:80/live/joe smith/p&ss/42.ts");
}

TEST(XtreamReaders, IntField) {
  Json entry = parse(R"json({"text":" 0042 ","frac":"7.9","neg":"-3.9","exp":"1e3","plus":"+5","word":"abc","yes":true,
    "none":null,"list":[],"big":1e300,"small":-1e300,"huge":18446744073709551615,"int":-12,"float":2.9,
    "inf":"Infinity","nan":"nan","nanp":"nan(1)","two":"+-5","space":"4 2","over":"1e400","hex":"0x10","empty":""})json");
  // The cases show that fractions truncate toward zero, so "-3.9" gives -3. Values out of range,
  // "Infinity" and "1e400" saturate to the int64 limits. Plain "nan" gives 0, but "nan(1)", hex,
  // inner spaces, booleans and empty text give nullopt.
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
      {"text", 42}, {"frac", 7}, {"neg", -3}, {"exp", 1000}, {"plus", 5},
      {"word", std::nullopt}, {"yes", std::nullopt}, {"none", std::nullopt}, {"list", std::nullopt},
      {"big", INT64_MAX}, {"small", INT64_MIN}, {"huge", INT64_MAX}, {"int", -12}, {"float", 2},
      {"inf", INT64_MAX}, {"nan", 0}, {"nanp", std::nullopt}, {"two", std::nullopt}, {"space", std::nullopt},
      {"over", INT64_MAX}, {"hex", std::nullopt}, {"empty", std::nullopt}, {"missing", std::nullopt},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(json_int_field(entry, key), expected) << key;
  // A key is not read as an index into an array.
  EXPECT_EQ(json_int_field(parse("[1]"), "0"), std::nullopt);
  // low_u32 keeps the low 32 bits, so 2^32 becomes 0. as_id maps -1 to UINT64_MAX.
  EXPECT_EQ(low_u32(-1), 4294967295u);
  EXPECT_EQ(low_u32(4294967296), 0u);
  EXPECT_EQ(as_id(-1), UINT64_MAX);
}

TEST(XtreamReaders, StringField) {
  Json entry = parse(R"({"n":12,"f":2.5,"w":5.0,"t":"  Name\u00A0","b":true,"z":null,"o":{},"neg":-4,"d":"a","d":"b"})");
  // Numbers keep their source spelling, so 5.0 stays "5.0". With the duplicate key "d", the later
  // value wins. Booleans, null and objects give "".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"n", "12"}, {"f", "2.5"}, {"w", "5.0"}, {"t", "Name"}, {"b", ""}, {"z", ""}, {"o", ""},
      {"neg", "-4"}, {"d", "b"}, {"missing", ""},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(json_string_field(entry, key), expected) << key;
  EXPECT_EQ(json_string_field(parse("\"x\""), "x"), "");
}

TEST(XtreamReaders, YearField) {
  // A usable year can come from any of three release-date key spellings. A two-digit year or "N/A"
  // gives "".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"year":"","releaseDate":"2021-03-04"})", "2021"},
      {R"({"year":1999})", "1999"},
      {R"({"year":"99"})", ""},
      {R"({"year":"May 2019","release_date":"2019-05-01"})", "2019"},
      {R"({"releasedate":"1984"})", "1984"},
      {R"({"year":"N/A"})", ""},
      {R"([])", ""},
  };
  for (const auto& [text, year] : cases) EXPECT_EQ(json_year_field(parse(text)), year) << text;
}

TEST(XtreamReaders, EntriesAndCategories) {
  auto keyed = json_entries(parse(R"({"9":"nine","10":"ten"})"));
  ASSERT_EQ(keyed.size(), 2u);
  // Object entries follow the string order of their keys, so "10" comes before "9".
  EXPECT_EQ(keyed[0].as_string(), "ten");
  EXPECT_EQ(json_entries(parse("[3,1]")).at(1).as_u64(), 1u);
  for (std::string scalar : {"null", "true", "5", "\"x\""}) EXPECT_TRUE(json_entries(parse(scalar)).empty());

  // The number 7 matches the key "7", but "07" does not. An entry with no category_id looks up the
  // empty key. An unmatched id gives "Uncategorized".
  CategoryMap categories = {{"7", "News"}, {"", "No id"}};
  EXPECT_EQ(lookup_category_name(parse(R"({"category_id":7})"), categories), "News");
  EXPECT_EQ(lookup_category_name(parse(R"({"category_id":"7"})"), categories), "News");
  EXPECT_EQ(lookup_category_name(parse(R"({"category_id":"07"})"), categories), "Uncategorized");
  EXPECT_EQ(lookup_category_name(parse(R"({"name":"x"})"), categories), "No id");
  EXPECT_EQ(lookup_category_name(parse(R"({"name":"x"})"), CategoryMap{}), "Uncategorized");
}

TEST(XtreamReaders, DecodeEpgText) {
  // Text is decoded only as padded base64 with no leftover bits that gives valid UTF-8. Otherwise
  // the input comes back, trimmed either way.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SGVsbG8=", "Hello"},
      {"Hello", "Hello"},
      {"YQ", "YQ"},
      {"YQ==", "a"},
      {"YR==", "YR=="},          // leftover bits
      {"/w==", "/w=="},          // decodes to a byte that is not UTF-8
      {"SGVs bG8=", "SGVs bG8="},
      {"IE5ld3Mg", "News"},      // decoded text is trimmed
      {"  plain  ", "plain"},
      {"0JzQuNGA", "\xD0\x9C\xD0\xB8\xD1\x80"},
      // A provider's marks and private-use characters are plain text, encoded or not.
      {"\uFDD0\uE88A News\uFFFF", "\uFFFD News"},
      {"7oCAIHg=", "\uFFFD x"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(decode_epg_text(text), decoded) << text;
}

}  // namespace
}  // namespace kerno
