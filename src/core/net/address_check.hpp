#pragma once
// A look at a stream's address before a player is handed it. A player follows redirects and reads lists of
// addresses wherever they lead, so the look does too, and hands an address over only when it read everything a
// player would and found nothing that leads away: whatever it could not read, it refuses.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

struct AddressCheck {
  enum class Outcome : uint8_t {
    Answered,            // `status` is the final answer's; below 400, everything a player reads was read
    HostNotFound,
    Refused,
    NoAnswer,            // nothing came before the connection stalled or the time ran out
    RedirectedAway,      // to a scheme other than http or https, not followed
    PlaylistLeadsAway,   // a list (or one it names) names another scheme or a local path
    CutShort,            // the answer broke off or stalled before its end
    TookTooLong,         // the whole look's time ran out while answers still came
    UnreadableEncoding,  // a Content-Encoding other than gzip
    TooLarge,            // a list (or what isn't a stream) longer than the look reads
    TooManyLists,        // more lists than the look follows
    NotAStream,          // a page of text that is neither a stream nor a list of addresses
    Unusable,            // the HTTP library can't be used: `detail` is its sentence
    Cancelled,
    Failed,              // another network failure: `detail` names its kind ("Tls Failed")
  };
  Outcome outcome = Outcome::Failed;
  long status = 0;     // Answered: the final answer's HTTP status
  std::string scheme;  // RedirectedAway, PlaylistLeadsAway: the scheme it leads to ("file" for a path)
  // The answer the outcome speaks of, as scheme://host:port: the address's own server, or the server of a list it
  // leads to. Empty: the address's own.
  std::string server;
  std::string detail;  // UnreadableEncoding: the encoding (letters, digits, "-._" or "?"); Unusable, Failed
  bool operator==(const AddressCheck&) const = default;
};

// The address leads a player somewhere no player of ours is sent: to a local file or a special address.
inline bool leads_away(const AddressCheck& check) {
  return check.outcome == AddressCheck::Outcome::RedirectedAway ||
         check.outcome == AddressCheck::Outcome::PlaylistLeadsAway;
}

// Everything a player reads was read and found clean, and the server answered with the stream.
inline bool may_hand_over(const AddressCheck& check) {
  return check.outcome == AddressCheck::Outcome::Answered && check.status > 0 && check.status < 400;
}

// Limits of one look. A list is read whole up to kListCheckBytes, scanned as it arrives; every list it names that a
// player reads in turn (variants, renditions, the entries of a plain list) is read too, up to kMostListsFollowed.
inline constexpr uint64_t kListCheckBytes = uint64_t{16} << 20;
inline constexpr size_t kMostListsFollowed = 64;
// No byte for this long ends one answer.
inline constexpr std::chrono::milliseconds kCheckStallTimeout{5000};

// An answer whose first bytes are a stream's ends the look there. Lists are read side by side, over shared
// connections, as they arrive; one a player can't reach either (refused, no such host, an error status, silent) is
// skipped. The whole look, every answer and list included, ends within `within`; setting `cancelled` ends it and its
// connections within 50 ms. Asks with `user_agent` and "Range: bytes=0-", as players do.
AddressCheck check_address(std::string_view address, std::chrono::milliseconds within, std::string_view user_agent,
                           const std::atomic<bool>* cancelled = nullptr);

}  // namespace kerno
