#pragma once
// Moments are Unix seconds; only these turn them into words or local time, with English month names.

#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

std::string in_quotes(std::string_view text);
// A name as a sentence quotes it: shortened by name_in_sentence (text/clusters.hpp), so the sentence's own words
// after it ("to favorites") always show, then in quotes. Every sentence that names an item or a playlist uses it.
std::string quoted_name(std::string_view name);

// "just now", "5 min ago", "3 h ago", "yesterday", "4 days ago"; `now` is the App's clock for what is drawn.
std::string time_ago(int64_t moment, int64_t now);

// "5 Mar 2025" and "07:05" in local time; empty when the moment is no calendar date.
std::string format_date(int64_t moment);
std::string format_clock(int64_t moment);

// "1 Jan 2026" in UTC; empty when out of range.
std::string format_date_utc(int64_t moment);

// "1,234,567".
std::string format_count(uint64_t count);
std::string counted(uint64_t count, std::string_view one, std::string_view many);

// Not a number is 0.
std::string fixed_decimals(double value, int decimals);

}  // namespace kerno
