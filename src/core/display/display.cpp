/*
 * Turns Unix-second moments into English relative ages, dates and clock times, and formats counts,
 * fixed decimals and quoted names for display.
 */
#include "display/display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "text/clusters.hpp"

namespace kerno {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool broken_down(int64_t moment, bool local, std::tm& out) {
  auto seconds = static_cast<std::time_t>(moment);
  // Gives false when a time_t too narrow for the moment loses it in conversion, or when the C
  // library cannot break the moment down; callers then return an empty string.
  if (static_cast<int64_t>(seconds) != moment) return false;
  return (local ? localtime_r(&seconds, &out) : gmtime_r(&seconds, &out)) != nullptr;
}

std::string day_month_year(const std::tm& parts) {
  char text[48];
  // An out-of-range month falls back to January instead of indexing past the table.
  int month = parts.tm_mon >= 0 && parts.tm_mon < 12 ? parts.tm_mon : 0;
  std::snprintf(text, sizeof text, "%d %s %lld", parts.tm_mday, kMonths[month],
                static_cast<long long>(parts.tm_year) + 1900);
  return text;
}

}  // namespace

std::string time_ago(int64_t moment, int64_t now) {
  int64_t age = 0;
  // A moment so far back that the age overflows is simply very old.
  if (__builtin_sub_overflow(now, moment, &age)) age = moment > now ? INT64_MIN : INT64_MAX;
  if (age < 60) return "just now";
  if (age < 3600) return std::to_string(age / 60) + " min ago";
  if (age < 86400) return std::to_string(age / 3600) + " h ago";
  // Ages from 86400 up to 172799 seconds are "yesterday"; 172800 is "2 days ago".
  if (age < 172800) return "yesterday";
  return std::to_string(age / 86400) + " days ago";
}

std::string format_date(int64_t moment) {
  std::tm parts{};
  if (!broken_down(moment, true, parts)) return {};
  return day_month_year(parts);
}

std::string format_date_utc(int64_t moment) {
  std::tm parts{};
  if (!broken_down(moment, false, parts)) return {};
  return day_month_year(parts);
}

std::string format_clock(int64_t moment) {
  std::tm parts{};
  if (!broken_down(moment, true, parts)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", parts.tm_hour, parts.tm_min);
  return text;
}

std::string format_count(uint64_t count) {
  std::string digits = std::to_string(count);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it. For 1234567 (7
    // digits) that is before index 1 and index 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string counted(uint64_t count, std::string_view one, std::string_view many) {
  std::string text = format_count(count);
  text += ' ';
  // Only exactly 1 takes the singular; 0 takes `many`.
  text += count == 1 ? one : many;
  return text;
}

std::string fixed_decimals(double value, int decimals) {
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
  // A non-positive length gives "0"; output longer than the buffer is cut to 399 characters.
  return length > 0 ? std::string(buffer, static_cast<size_t>(std::min<int>(length, sizeof buffer - 1))) : "0";
}

std::string in_quotes(std::string_view text) {
  std::string out = "\u201C";
  out += text;
  out += "\u201D";
  return out;
}

std::string quoted_name(std::string_view name) { return in_quotes(name_in_sentence(name)); }

}  // namespace kerno
