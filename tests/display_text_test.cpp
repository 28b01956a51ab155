/*
 * Tests the display text helpers: relative ages, local and UTC dates and clocks, counts with
 * thousands separators, and singular or plural nouns. Tests that depend on the zone set TZ through
 * the TimeZone guard, which puts the previous value back when it goes out of scope, so no zone
 * leaks from one test into the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "display/display.hpp"

namespace kerno {
namespace {

// Fixes the local time zone for one test and puts the old one back.
class TimeZone {
 public:
  // tzset makes the C time functions pick up the new TZ value.
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was unset, so the destructor unsets it again instead of setting an empty value.
  std::optional<std::string> old_;
};

// Minutes, hours and days are rounded down: 3599 s gives 59 min, 86399 s gives 23 h, and 172799 s
// is still yesterday. Moments in the future read as just now.
TEST(DisplayText, TimeAgoTable) {
  const int64_t now = 1'800'000'000;
  const struct {
    int64_t age;
    const char* text;
  } cases[] = {
      {0, "just now"},        {59, "just now"},      {60, "1 min ago"},     {3599, "59 min ago"},
      {3600, "1 h ago"},      {7200, "2 h ago"},     {86399, "23 h ago"},   {86400, "yesterday"},
      {172799, "yesterday"},  {172800, "2 days ago"}, {-3600, "just now"},  {86400 * 400, "400 days ago"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_ago(now - c.age, now), c.text) << c.age;

  const int64_t min = std::numeric_limits<int64_t>::min();
  const int64_t max = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(time_ago(max, now), "just now");
  // From the oldest possible moment the age does not fit int64; the text equals that of an age of
  // int64 max, that is max / 86400 days.
  EXPECT_EQ(time_ago(min, now), std::to_string(max / 86400) + " days ago");
}

TEST(DisplayText, DatesAndClocksInTheLocalZone) {
  const struct {
    const char* zone;
    int64_t moment;
    const char* date;
    const char* clock;
  } cases[] = {
      {"UTC0", 0, "1 Jan 1970", "00:00"},
      {"CET-1", 0, "1 Jan 1970", "01:00"},
      {"EST5", 0, "31 Dec 1969", "19:00"},
      {"UTC0", 1741176300, "5 Mar 2025", "12:05"},  // 2025-03-05 12:05:00 UTC
      {"UTC0", 1797059100, "12 Dec 2026", "07:05"},  // 2026-12-12 07:05:00 UTC
      // Daylight saving applies by the moment's own date: 2025-07-01 12:00 UTC in Berlin.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1751371200, "1 Jul 2025", "14:00"},
  };
  // Each iteration makes a fresh guard, which restores the zone at the end of the iteration.
  for (const auto& c : cases) {
    TimeZone zone(c.zone);
    EXPECT_EQ(format_date(c.moment), c.date) << c.zone << " " << c.moment;
    EXPECT_EQ(format_clock(c.moment), c.clock) << c.zone << " " << c.moment;
  }
}

// Moments the calendar functions cannot represent give empty strings.
TEST(DisplayText, MomentsBeyondTheCalendarGiveNoText) {
  TimeZone zone("UTC0");
  for (int64_t moment : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    EXPECT_EQ(format_date(moment), "");
    EXPECT_EQ(format_clock(moment), "");
    EXPECT_EQ(format_date_utc(moment), "");
  }
}

TEST(DisplayText, UtcDateIgnoresTheLocalZone) {
  TimeZone zone("EST5");
  EXPECT_EQ(format_date_utc(1767225600), "1 Jan 2026");  // 2026-01-01 00:00 UTC
  EXPECT_EQ(format_date(1767225600), "31 Dec 2025");
}

// A comma goes every three digits, across the full uint64 range.
TEST(DisplayText, CountsTable) {
  const struct {
    uint64_t count;
    const char* text;
  } cases[] = {
      {0, "0"},           {100, "100"},           {999, "999"},
      {1000, "1,000"},    {12408, "12,408"},      {100000, "100,000"},
      {1234567, "1,234,567"}, {std::numeric_limits<uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_count(c.count), c.text);
}

// Only a count of exactly 1 takes the singular, and the number carries format_count's separators.
TEST(DisplayText, CountedNounsAreSingularForOneOnly) {
  EXPECT_EQ(counted(0, "item", "items"), "0 items");
  EXPECT_EQ(counted(1, "item", "items"), "1 item");
  EXPECT_EQ(counted(2, "category", "categories"), "2 categories");
  EXPECT_EQ(counted(1001, "channel", "channels"), "1,001 channels");
}

}  // namespace
}  // namespace kerno
