/*
 * Turns addresses, player readings and check results into the small decisions and sentences that
 * playback needs, so none of it needs a running player. Addresses are reduced to a host key or an
 * HLS form, aspect modes to property values, and pixel sizes to the ratios the player's options
 * take. The stall check keeps one snapshot between calls: the caller stores `next` from each
 * result and passes it back on the following call, and the clock watch and the picture watch both
 * write into it before their verdicts are merged. Refusals and failure causes read only the scheme
 * or an AddressCheck, and name a server, never a whole address.
 */
#include "players/playback.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "display/display.hpp"
#include "net/address.hpp"
#include "text/ascii.hpp"

namespace kerno {

std::string stream_host(std::string_view url) {
  std::string_view piece = url;
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    piece = url.substr(scheme + 3);
    if (size_t next = piece.find("://"); next != std::string_view::npos) piece = piece.substr(0, next);
  }
  return std::string(piece.substr(0, piece.find('/')));
}

std::optional<std::string> hls_form(std::string_view url) {
  const size_t question = url.find('?');
  const std::string_view path = url.substr(0, question);
  if (path.find("/live/") == std::string_view::npos || path.size() < 3) return std::nullopt;
  // The suffix is compared without case but cut off by length, so ".TS" is replaced like ".ts".
  if (!equals_ignoring_ascii_case(path.substr(path.size() - 3), ".ts")) return std::nullopt;
  std::string address(path.substr(0, path.size() - 3));
  address += ".m3u8";
  if (question != std::string_view::npos) address += url.substr(question);
  return address;
}

AspectProperties aspect_properties(AspectMode mode) {
  switch (mode) {
    case AspectMode::Original: return {"Original", "-1", "0", "yes"};
    case AspectMode::Fill: return {"Fill", "-1", "1.0", "yes"};
    case AspectMode::Stretch: return {"Stretch", "-1", "0", "no"};
    case AspectMode::Ratio16x9: return {"16:9", "16:9", "0", "yes"};
    case AspectMode::Ratio4x3: return {"4:3", "4:3", "0", "yes"};
  }
  // Reached only for a value outside the enumerators, which falls back to Original's values.
  return {"Original", "-1", "0", "yes"};
}

double player_seconds(std::optional<double> seconds) {
  // For example, none, NaN, -5 and 0 all give 0.0, and 2e9 gives kMaxPlayerSeconds.
  if (!seconds || !std::isfinite(*seconds) || *seconds <= 0.0) return 0.0;
  return std::fmin(*seconds, kMaxPlayerSeconds);
}

std::string format_speed(double speed) {
  char buffer[64];
  // Fixed notation without a precision writes the shortest digits that read back to the same
  // double, so 1.25 gives "1.25" and 2.0 gives "2". A speed too large for the 64-character buffer
  // fails and gives "1".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, speed, std::chars_format::fixed);
  if (error != std::errc()) return "1";
  return std::string(buffer, end);
}

int64_t subtitle_position(double lift, double screen_height) {
  // The negated comparisons also reject NaN. Lift 540 on a 1080 px screen is 50 percent, so 50;
  // lift 55 is 5.09 percent, rounded up to 6, so 94. Any lift of at least the screen height gives
  // 0.
  if (!(lift > 0.0) || !(screen_height > 0.0) || !std::isfinite(lift) || !std::isfinite(screen_height)) return 100;
  const double percent = std::ceil(std::min(lift / screen_height, 1.0) * 100.0);
  return 100 - static_cast<int64_t>(percent);
}

std::string picture_right_margin(double right_room, double screen_width) {
  if (!(right_room > 0.0) || !(screen_width > 0.0) || !std::isfinite(right_room) || !std::isfinite(screen_width))
    return "0";
  // For example, 384 px of 1920 gives 0.2, written to three decimals. 1800 px of 1920 is capped at
  // 0.9, so a tenth of the width is always left to the picture.
  return fixed_decimals(std::min(right_room / screen_width, 0.9), 3);
}

namespace {

// The snapshot's frames, time and position are retaken whenever things are known to be fine, so a
// frozen picture is only measured from the last such moment. That is when the picture isn't
// watched, when a new frame arrived, when nothing is painted, or when the position went back.
StallVerdict watch_picture(const StallSnapshot& snapshot, const StallView& view, StallSnapshot& next) {
  const bool watched = view.live_playing && !view.paused && !view.buffering && view.has_video;
  auto retake = [&] {
    next.frames = view.frames;
    next.at = view.now;
    next.position = view.position;
  };
  if (!watched) {
    retake();
    return StallVerdict::Fine;
  }
  // A new frame counts as progress; only while painted does it earn the reconnections back.
  if (view.frames != snapshot.frames) {
    retake();
    return view.painted ? StallVerdict::EarnBack : StallVerdict::Fine;
  }
  // A position behind the snapshot's starts the measure over instead of reading as negative
  // advance.
  if (!view.painted || snapshot.position > view.position) {
    retake();
    return StallVerdict::Fine;
  }
  // Both thresholds must be passed. From position 10.0 at clock 100.0, a reading of 13.5 at 104.5
  // is frozen; the same position at clock 103.9 is still fine.
  if (view.position - snapshot.position < kStallPositionAdvance || view.now - snapshot.at < kStallWallTime) {
    return StallVerdict::Fine;
  }
  // Reloaded: the next reload needs another 4 s and 3 s of clock from here.
  next.at = view.now;
  // Frames are not retaken, so until a new frame arrives the same stall is measured again, from
  // this clock time and from position 0.
  next.position = 0.0;
  return StallVerdict::FrozenPicture;
}

// A hidden player is not watched: its clock may wait for the pictures nobody draws.
StallVerdict watch_clock(const StallSnapshot& snapshot, const StallView& view, StallSnapshot& next) {
  // Leaving live playback forgets both the watch and whether the clock ever moved, so the next
  // stream gets the longer start allowance.
  if (!view.live_playing) {
    next.clock_watching = false;
    next.clock_moved = false;
    return StallVerdict::Fine;
  }
  // Pausing or an undrawn picture only ends the watch; clock_moved is kept, so when play resumes
  // the stream keeps the shorter allowance.
  if (view.paused || !view.painted) {
    next.clock_watching = false;
    return StallVerdict::Fine;
  }
  // Each new position reading starts the watch over. A change seen while already watching marks
  // the clock as moved; the comparison is exact, so any change counts.
  if (!snapshot.clock_watching || view.position != snapshot.clock_position) {
    if (snapshot.clock_watching) next.clock_moved = true;
    next.clock_watching = true;
    next.clock_position = view.position;
    next.clock_since = view.now;
    return StallVerdict::Fine;
  }
  // For example, with the position stuck since clock 20.0, a stream that has moved is stopped at
  // 28.0 and one that never moved only at 35.0. The negated comparison treats a NaN time as fine.
  const double allowed = snapshot.clock_moved ? kClockStallSeconds : kClockStartSeconds;
  if (!(view.now - snapshot.clock_since >= allowed)) return StallVerdict::Fine;
  // Both flags are reset after a verdict, so a reloaded stream again gets the start allowance.
  next.clock_watching = false;
  next.clock_moved = false;
  return StallVerdict::ClockStopped;
}

}  // namespace

// Both watches start from a copy of the snapshot and write separate fields of `next`: the clock
// watch writes the clock_* fields, and the picture watch writes frames, at and position. Both run
// on every call, even when one of them reports, so each keeps its own state current.
StallCheck stall_verdict(const StallSnapshot& snapshot, const StallView& view) {
  StallCheck check;
  check.next = snapshot;
  const StallVerdict clock = watch_clock(snapshot, view, check.next);
  const StallVerdict picture = watch_picture(snapshot, view, check.next);
  // A stopped clock outweighs a frame counted meanwhile (a redraw counts too).
  check.verdict = clock != StallVerdict::Fine ? clock : picture;
  return check;
}

bool is_network_stream_address(std::string_view url) {
  // An address without a scheme, as address_scheme reads it, is never a network stream.
  const std::optional<std::string> scheme = address_scheme(url);
  return scheme && is_network_stream_scheme(*scheme);
}

std::optional<std::string> refused_stream(std::string_view url, StreamOrigin origin) {
  if (is_network_stream_address(url)) return std::nullopt;
  const std::optional<std::string> scheme = address_scheme(url);
  const bool from_file = origin == StreamOrigin::ChosenFile;
  // "-" is the player's standard input, not a file.
  if (from_file && (scheme ? *scheme == "file" : url != "-")) return std::nullopt;
  if (from_file) {
    if (!scheme) return "Kerno doesn't open this address: it names no file.";
    return "Kerno doesn't open " + *scheme + ":// addresses, only network streams and files on this computer.";
  }
  const std::string what = scheme ? *scheme + ":// addresses" : std::string("files on this computer");
  return "Kerno doesn't open " + what + " from a playlist that came over the network.";
}

bool can_check_address(std::string_view url) {
  const std::optional<std::string> scheme = address_scheme(url);
  // An empty optional compared with a string is false, so an address without a scheme can't be
  // checked.
  return scheme == "http" || scheme == "https";
}

namespace {

// Scheme, host and port: two providers on one host read apart, and nothing after the host is shown.
std::string server_of(std::string_view url, const AddressCheck& check) {
  // An empty check.server falls back to the server read from the address.
  return check.server.empty() ? server_address(url) : check.server;
}

// Schemes whose addresses are written without "//" after the colon.
constexpr std::string_view kSchemesWithoutSlashes[] = {
    "about",  "blob", "callto", "cid",  "concat", "crypto", "data",    "fd",  "geo", "jar",      "javascript", "magnet",
    "mailto", "mid",  "news",   "pipe", "sip",    "sips",   "subfile", "sms", "tel", "vbscript", "urn",        "xmpp"};

// "a data: address", "a file:// address", "an about: address": the scheme as it is written, never the address.
std::string address_of_scheme(std::string_view scheme) {
  // A scheme of more than 32 characters, or one that isn't a letter followed by letters, digits,
  // '+', '-' or '.', is not repeated: the sentence says "an address" instead.
  const bool plain = !scheme.empty() && scheme.size() <= 32 && is_ascii_letter(scheme.front()) &&
                     std::all_of(scheme.begin(), scheme.end(), [](char c) {
                       return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
                     });
  if (!plain) return "an address";
  // Lowercased before the lookup, so "DATA" reads as "a data: address".
  const std::string name = ascii_lowercase(scheme);
  const bool without_slashes = std::find(std::begin(kSchemesWithoutSlashes), std::end(kSchemesWithoutSlashes),
                                         name) != std::end(kSchemesWithoutSlashes);
  const bool vowel = std::string_view("aeio").find(name.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + name + (without_slashes ? ":" : "://") + " address";
}

// "16 MiB": whole units only.
std::string size_in_words(uint64_t bytes) {
  // For example, 16777216 gives "16 MiB", 3072 gives "3 KiB", and 1500 and 0 are given in bytes.
  if (bytes != 0 && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes != 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> stream_failure_cause(std::string_view url, const AddressCheck& check) {
  const std::string server = server_of(url, check);
  using Found = AddressCheck::Outcome;
  // Outcomes that mean nothing by themselves return none through the default, and Answered falls
  // through to the HTTP status.
  switch (check.outcome) {
    case Found::HostNotFound:
      return "The server " + server +
             " wasn't found. Check your internet connection; if it works, the provider's address may have changed.";
    case Found::Refused: return "The server " + server + " refused the connection: it may be down. Try again later.";
    case Found::NoAnswer:
      return "The server " + server + " didn't answer. It may be down, or your connection may be blocking it.";
    case Found::RedirectedAway:
      return "The server " + server + " sent this stream to " + address_of_scheme(check.scheme) +
             ", which Kerno doesn't open.";
    case Found::PlaylistLeadsAway:
      return "This stream's playlist at " + server + " leads to " + address_of_scheme(check.scheme) +
             ", which Kerno doesn't open.";
    case Found::NotAStream:
      return "The server " + server + " answered with a page, not a stream, so Kerno didn't open it.";
    case Found::Answered: break;
    default: return std::nullopt;
  }
  const long status = check.status;
  const std::string code = "(HTTP " + std::to_string(status) + ")";
  if (status < 400) return std::nullopt;  // it answers: the player's own reason stands
  // The status bands are checked in order, and any other status of 400 or more gets the general
  // error sentence.
  if (status == 401 || status == 403) {
    return "The provider " + server + " refused this stream " + code +
           ". Your subscription may have ended, or it may allow fewer streams at once than are playing.";
  }
  if (status == 404 || status == 410) {
    return "The provider " + server + " has no stream at this address " + code +
           ". The channel may have been removed: refresh the playlist.";
  }
  if (status == 429) {
    return "The provider " + server + " is limiting requests right now " + code + ". Wait a minute and try again.";
  }
  if (status >= 500 && status <= 599) {
    return "The provider's server " + server + " had a problem " + code + ". Try again later.";
  }
  return "The provider's server " + server + " answered with an error " + code + ".";
}

std::optional<std::string> hand_over_refusal(std::string_view url, const AddressCheck& check) {
  // Checked in order: allowed, then any sentence from stream_failure_cause (so a 404 reads the
  // same in both places), then the outcomes that only a check before a hand-over reports. Anything
  // left gets the general sentence at the end.
  if (may_hand_over(check)) return std::nullopt;
  if (std::optional<std::string> cause = stream_failure_cause(url, check)) return cause;
  const std::string server = server_of(url, check);
  // Whole seconds of the deadline: 10'000 ms gives "10".
  const std::string seconds = std::to_string(kAddressCheckDeadline.count() / 1000);
  using Found = AddressCheck::Outcome;
  switch (check.outcome) {
    case Found::CutShort:
      return "The server " + server +
             " broke off its answer before Kerno could check this stream, so Kerno didn't open it.";
    case Found::TookTooLong:
      return "The server " + server + " took too long to answer: Kerno couldn't check this stream within " + seconds +
             " seconds, so it didn't open it.";
    case Found::UnreadableEncoding:
      return "The server " + server + " sent this stream in an encoding Kerno can't read (" + check.detail +
             "), so Kerno couldn't check it and didn't open it.";
    case Found::TooLarge:
      return "The server " + server + " sent a list longer than Kerno checks (" + size_in_words(kListCheckBytes) +
             "), so Kerno didn't open this stream.";
    case Found::TooManyLists:
      return "This stream's playlist at " + server + " leads to more lists than Kerno checks (" +
             std::to_string(kMostListsFollowed) + "), so Kerno didn't open it.";
    case Found::Unusable:
      return "Kerno couldn't check the stream at " + server + ", so it didn't open it. " + check.detail;
    case Found::Cancelled: return "Kerno didn't open the stream at " + server + ": its check was cancelled.";
    case Found::Failed:
      // Without a detail the sentence would hold empty brackets, so it falls through to the
      // general one.
      if (!check.detail.empty()) {
        return "Kerno couldn't check the stream at " + server + " (" + check.detail + "), so it didn't open it.";
      }
      break;
    default: break;
  }
  return "Kerno couldn't check the stream at " + server + ", so it didn't open it.";
}

std::string player_failure_detail(std::string_view message, std::string_view url) {
  // Only http and https addresses get their server appended; any other address keeps the player's
  // text as it is.
  if (!can_check_address(url)) return std::string(message);
  return std::string(message) + " (" + server_address(url) + ")";
}

std::string channel_stopped_detail(std::string_view url) {
  if (!can_check_address(url)) return std::string(kChannelStoppedMessage);
  return "The channel stopped broadcasting from " + server_address(url) + ".";
}

std::string hand_over_refused_detail(std::string_view program, std::string_view refusal) {
  return "Kerno didn't open this stream in " + std::string(program) + ". " + std::string(refusal);
}

}  // namespace kerno
