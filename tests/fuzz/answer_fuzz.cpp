// What the look before a hand-over reads of a server's answer: its first bytes judged, and every address it names.
// Whatever an entry leads to, it is either marked as leading away or resolves to a network stream's address: nothing
// a player could open locally passes unmarked, whether the list is read whole or as it arrives.
#include "fuzz_input.hpp"
#include "net/address.hpp"
#include "net/playlist_entries.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  const AnswerStart start = judge_answer_start(bytes, "", "/live/1", true);
  if (start == AnswerStart::Undecided) fuzz::fail();  // a whole answer is always decided
  judge_answer_start(bytes.substr(0, kAnswerStartBytes), "video/mp2t", "/live/1.ts", false);
  const std::string base = "http://tv.example:8080/live/list.m3u8";
  auto check = [](const std::vector<PlaylistEntry>& entries) {
    for (const PlaylistEntry& entry : entries) {
      if (entry.foreign) continue;
      const std::optional<std::string> scheme = reference_scheme(entry.address);
      if (!scheme || !is_network_stream_scheme(*scheme)) fuzz::fail();
      if (foreign_scheme(entry.address)) fuzz::fail();
    }
  };
  check(playlist_entries(bytes, base));
  // As it arrives, a few bytes at a time.
  ListScanner scanner(base);
  for (size_t at = 0; at < bytes.size(); at += 7) check(scanner.add(bytes.substr(at, 7)));
  check(scanner.finish());
  return 0;
}
