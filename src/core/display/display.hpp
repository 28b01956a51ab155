#pragma once
// Short texts for stored moments and counts. Moments are Unix seconds (UTC);
// these are the only functions that turn them into words or local time.
// Month names are English whatever the system's language.

#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

// A name as the interface quotes it: “name”.
std::string in_quotes(std::string_view text);

// "just now", "5 min ago", "3 h ago", "yesterday", "4 days ago": `moment`
// seen at `now` (the App's clock, for what is drawn).
std::string time_ago(int64_t moment, int64_t now);

// "5 Mar 2025" and "07:05" in the local time zone; empty when the moment
// cannot be expressed as a calendar date.
std::string format_date(int64_t moment);
std::string format_clock(int64_t moment);

// "1 Jan 2026": the date in UTC, the day without a leading zero; empty when
// out of range.
std::string format_date_utc(int64_t moment);

// "1,234,567".
std::string format_count(uint64_t count);
// The count and its noun: "1 item", "0 items", "1,234 items".
std::string counted(uint64_t count, std::string_view one, std::string_view many);

// `value` with exactly `decimals` decimals ("%.*f"); not a number is 0.
std::string fixed_decimals(double value, int decimals);

}  // namespace kerno
