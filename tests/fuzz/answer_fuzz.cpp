// What the look before a hand-over reads of a server's answer: its first bytes judged, and every address it names.
// Whatever an entry leads to, it is either marked as leading away or resolves to an http(s) address on the network:
// nothing a player could open locally passes unmarked.
#include "fuzz_input.hpp"
#include "net/playlist_entries.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kerno;
  const std::string_view bytes = fuzz::text_of(data, size);
  const AnswerStart start = judge_answer_start(bytes, "", "/live/1", true);
  if (start == AnswerStart::Undecided) fuzz::fail();  // a whole answer is always decided
  judge_answer_start(bytes.substr(0, kAnswerStartBytes), "video/mp2t", "/live/1.ts", false);
  for (const PlaylistEntry& entry : playlist_entries(bytes, "http://tv.example:8080/live/list.m3u8")) {
    if (entry.foreign) continue;
    const std::optional<std::string> scheme = reference_scheme(entry.address);
    if (!scheme || (*scheme != "http" && *scheme != "https")) fuzz::fail();
    if (foreign_scheme(entry.address)) fuzz::fail();
  }
  return 0;
}
