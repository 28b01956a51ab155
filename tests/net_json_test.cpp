#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/dynamic.hpp"

namespace kerno {
namespace {

Json parse(const std::string& text) {
  auto parsed = Json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? *parsed : Json();
}

TEST(DynamicJson, ObjectsKeepByteOrderAndTheLastOfRepeatedKeys) {
  Json value = parse(R"({"b":1,"a":2,"b":3,"10":"x","9":"y","B":4})");
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.members()) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"10", "9", "B", "a", "b"}));
  EXPECT_EQ(value.get("b").as_u64(), 3u);
  EXPECT_EQ(value.size(), 5u);
  EXPECT_EQ(value.dump(), R"({"10":"x","9":"y","B":4,"a":2,"b":3})");
  EXPECT_FALSE(value.find("c").has_value());
  EXPECT_TRUE(value.get("c").is_null());
}

TEST(DynamicJson, NumbersKeepTheirKind) {
  struct Case {
    std::string text;
    Json::Type type;
    std::string dumped;
  };
  const std::vector<Case> cases = {
      {"5", Json::Type::UInt, "5"},
      {"0", Json::Type::UInt, "0"},
      {"-5", Json::Type::Int, "-5"},
      {"5.0", Json::Type::Float, "5.0"},
      {"2.5e3", Json::Type::Float, "2500.0"},
      {"18446744073709551615", Json::Type::UInt, "18446744073709551615"},
      {"-9223372036854775808", Json::Type::Int, "-9223372036854775808"},
      // Integers beyond 64 bits are read as floats instead of failing.
      {"18446744073709551616", Json::Type::Float, "18446744073709551616.0"},
      {"-9223372036854775809", Json::Type::Float, "-9223372036854775808.0"},
      {"123456789012345678901234567890", Json::Type::Float, "1.2345678901234568e29"},
  };
  for (const Case& c : cases) {
    Json value = parse(c.text);
    EXPECT_EQ(value.type(), c.type) << c.text;
    EXPECT_EQ(value.dump(), c.dumped) << c.text;
  }
  EXPECT_EQ(parse("18446744073709551615").as_u64(), UINT64_MAX);
  EXPECT_EQ(parse("-7").as_i64(), -7);
}

TEST(DynamicJson, OnlyBigIntegerTokensAreWidened) {
  Json value = parse(R"({"id":99999999999999999999,"name":"99999999999999999999","list":[1,-99999999999999999999,2.5e1]})");
  EXPECT_EQ(value.get("id").type(), Json::Type::Float);
  EXPECT_EQ(value.get("name").as_string(), "99999999999999999999");
  auto list = value.get("list").elements();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].type(), Json::Type::UInt);
  EXPECT_EQ(list[1].type(), Json::Type::Float);
  EXPECT_DOUBLE_EQ(list[1].as_f64(), -1e20);
  EXPECT_DOUBLE_EQ(list[2].as_f64(), 25.0);
}

TEST(DynamicJson, RefusesWhatIsNotOneDocument) {
  const std::vector<std::string> refused = {
      "",
      "   ",
      "{} x",
      "[1,]",
      "\xEF\xBB\xBF{}",
      "{\"a\":\"\xFF\"}",
      "<html></html>",
      "1e400",
      std::string(128, '[') + std::string(128, ']'),
  };
  for (const std::string& text : refused) EXPECT_FALSE(Json::parse(text).ok()) << text.substr(0, 20);
  EXPECT_TRUE(Json::parse(std::string(127, '[') + std::string(127, ']')).ok());
  EXPECT_TRUE(Json::parse(" {\"a\":[]}\n").ok());
}

TEST(DynamicJson, ValuesOutliveTheirParentAndAccessorsAreTypeSafe) {
  Json inner;
  {
    Json root = parse(R"({"a":{"b":[true,null,"t"]}})");
    inner = root.get("a").get("b");
  }
  auto elements = inner.elements();
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_TRUE(elements[0].as_bool());
  EXPECT_TRUE(elements[1].is_null());
  EXPECT_EQ(elements[2].as_string(), "t");
  // Asking a value for another type gives the empty form, never a failure.
  EXPECT_EQ(elements[2].as_u64(), 0u);
  EXPECT_EQ(elements[0].as_string(), "");
  EXPECT_TRUE(elements[2].members().empty());
  EXPECT_TRUE(Json().elements().empty());
  EXPECT_EQ(Json().dump(), "null");
}

}  // namespace
}  // namespace kerno
