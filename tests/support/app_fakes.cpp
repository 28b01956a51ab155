/*
 * Implements the header's test doubles and the harness that wires them into an App.
 * AppHarness::env gives the App shared pointers to the harness's clock and job queue, plus
 * callbacks that write into harness fields, so a test reads what the App did from the harness
 * afterwards. Jobs the App starts wait in QueuedJobs until a test runs, fails or drops them by
 * kind. RecordingPlayer answers reads from four maps a test fills, and set_tracks lays a Track
 * list out under "track-list/" keys in those maps.
 */
#include "support/app_fakes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "catalog/sections.hpp"
#include "store/library.hpp"

namespace kerno::testing {

size_t QueuedJobs::count(JobKind kind) const {
  size_t n = 0;
  for (const Job& job : jobs) n += job.kind == kind ? 1 : 0;
  return n;
}

std::vector<QueuedJobs::Job> QueuedJobs::take(JobKind kind) {
  std::vector<Job> taken;
  std::vector<Job> kept;
  // Each job moves into one of two lists, so both keep queue order. `jobs` is replaced before any
  // taken job runs.
  for (Job& job : jobs) (job.kind == kind ? taken : kept).push_back(std::move(job));
  jobs = std::move(kept);
  return taken;
}

void QueuedJobs::run(JobKind kind) {
  // The batch is taken before any body runs, so a job these bodies start joins the queue and waits
  // for a later call rather than running now.
  for (Job& job : take(kind)) run_guarded(job.body, job.on_failure);
}

void QueuedJobs::fail(JobKind kind) {
  // Calls only each job's on_failure and never its body; the jobs are gone from the queue
  // afterwards.
  for (Job& job : take(kind)) job.on_failure();
}

// Discards the jobs of this kind without calling either body or on_failure.
void QueuedJobs::drop(JobKind kind) { take(kind); }

void RecordingPlayer::set_property(std::string_view name, std::string_view value) {
  properties_set.emplace_back(std::string(name), std::string(value));
}

void RecordingPlayer::set_pause(bool paused) {
  pauses.push_back(paused);
  // The "pause" flag is kept in step, so get_flag("pause") reads back the last value set.
  flags["pause"] = paused;
}

void RecordingPlayer::set_volume(double volume) {
  // Recorded as text too, so last_set("volume") gives the std::to_string form (0.5 gives
  // "0.500000"), while get_f64 gives the number.
  properties_set.emplace_back("volume", std::to_string(volume));
  f64["volume"] = volume;
}

void RecordingPlayer::set_mute(bool on) {
  // Recorded as "yes" or "no" text for last_set, and as a flag for get_flag.
  properties_set.emplace_back("mute", on ? "yes" : "no");
  flags["mute"] = on;
}

Status RecordingPlayer::run_command(const std::vector<std::string>& words) {
  run_commands.push_back(words);
  // The words are recorded before the check, so a failing command still appears in run_commands;
  // its error text is `failing_command`.
  if (failing_command) return fail(*failing_command);
  if (words.size() >= 2 && words[0] == "screenshot-to-file") {
    // Writes a few bytes at the path in the second word, so code that goes on to open the
    // screenshot finds a file.
    std::ofstream(words[1], std::ios::binary) << "\x89PNG";
  }
  return {};
}

void RecordingPlayer::run_command_async(uint64_t id, const std::vector<std::string>& words) {
  async_commands.emplace_back(id, words);
}

std::optional<double> RecordingPlayer::get_f64(std::string_view name) {
  auto found = f64.find(name);
  if (found == f64.end()) return std::nullopt;
  return found->second;
}

std::optional<int64_t> RecordingPlayer::get_i64(std::string_view name) {
  auto found = i64.find(name);
  if (found == i64.end()) return std::nullopt;
  return found->second;
}

bool RecordingPlayer::get_flag(std::string_view name) {
  auto found = flags.find(name);
  // A name that was never set reads as false, not as absent.
  return found != flags.end() && found->second;
}

std::optional<std::string> RecordingPlayer::get_string(std::string_view name) {
  auto found = strings.find(name);
  if (found == strings.end()) return std::nullopt;
  return found->second;
}

// Hands out the queued events and leaves the queue empty, so each event reaches one poll only.
std::vector<MpvEvent> RecordingPlayer::poll_events() { return std::exchange(events, {}); }

void RecordingPlayer::set_tracks(const std::vector<Track>& list) {
  // Every earlier track key goes first, so a shorter list leaves no entries from a longer one
  // behind.
  std::erase_if(strings, [](const auto& entry) { return entry.first.starts_with("track-list/"); });
  std::erase_if(i64, [](const auto& entry) { return entry.first.starts_with("track-list/"); });
  std::erase_if(flags, [](const auto& entry) { return entry.first.starts_with("track-list/"); });
  // For two tracks, count is 2 and the keys run "track-list/0/..." and "track-list/1/...", indexed
  // by position in `list`, not by track id.
  i64["track-list/count"] = static_cast<int64_t>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const Track& track = list[i];
    const std::string prefix = "track-list/" + std::to_string(i) + "/";
    strings[prefix + "type"] = track.kind;
    i64[prefix + "id"] = track.id;
    // An empty language, title or codec leaves its key out, so get_string gives nullopt for it.
    if (!track.lang.empty()) strings[prefix + "lang"] = track.lang;
    if (!track.title.empty()) strings[prefix + "title"] = track.title;
    if (!track.codec.empty()) strings[prefix + "codec"] = track.codec;
    flags[prefix + "selected"] = track.selected;
    flags[prefix + "external"] = track.external;
    i64[prefix + "demux-channel-count"] = track.channels;
    i64[prefix + "demux-w"] = track.width;
    i64[prefix + "demux-h"] = track.height;
    i64[prefix + "demux-bitrate"] = track.bitrate;
  }
}

std::string RecordingPlayer::last_set(std::string_view name) const {
  // Searches from the end so the latest of repeated sets wins; a name never set gives the empty
  // string.
  for (auto it = properties_set.rbegin(); it != properties_set.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return {};
}

AppEnv AppHarness::env() {
  AppEnv env;
  env.clock = clock;
  env.jobs = jobs;
  // These lambdas capture `this`, so the harness has to outlive any App that can still call them.
  env.repaint = [this] { ++repaints; };
  env.start_player = [this](const MpvInit& init) -> Result<PlayerAttach> {
    player_starts.push_back(init);
    // Every start attempt is recorded, failing ones included; with `player_start_error` set the
    // start fails with that text.
    if (player_start_error) return fail(*player_start_error);
    // Every attach hands out the harness's one RecordingPlayer, so tests read its records directly
    // whatever number of starts there were.
    return PlayerAttach([player = player] { return std::shared_ptr<BuiltinPlayer>(player); });
  };
  // A fixed secret, the same on every run, so tests get repeatable values.
  env.make_secret = [] { return std::optional<std::string>("S3cretS3cretS3cretS3cretS3cret42"); };
  env.service_base = "http://127.0.0.1:9";
  // Any installer start fails.
  env.start_installer = [](const std::filesystem::path&) -> Status { return fail("no installer in tests"); };
  env.open_link = [this](std::string_view address) { opened_links.emplace_back(address); };
  // A stream the look found clean: the tests of a hand-over that is refused say what the look found.
  env.check_address = [](std::string_view, std::string_view, const std::atomic<bool>*) {
    return AddressCheck{AddressCheck::Outcome::Answered, 200};
  };
  return env;
}

void AppHarness::finish_player_start(App& app) {
  // The PlayerStart jobs are run only after frame_shown, and drain_messages comes last, after
  // those jobs have run on this thread.
  app.frame_shown();
  jobs->run(JobKind::PlayerStart);
  app.drain_messages();
}

std::unique_ptr<App> AppHarness::make_app() {
  auto app = std::make_unique<App>(env());
  finish_player_start(*app);
  return app;
}

std::unique_ptr<App> AppHarness::start(const Store& store) {
  // A failed save marks the test failed through EXPECT but the App is still built.
  EXPECT_TRUE(save_store(store).ok());
  auto app = make_app();
  // Clears every queued job of any kind, so a test sees only the jobs its own steps start.
  jobs->jobs.clear();
  return app;
}

std::unique_ptr<App> AppHarness::start_with_one_playlist() {
  Store store;
  store.playlists = {xtream_playlist(1, "http://127.0.0.1:9")};
  auto app = start(store);
  // Set on the running App's store after start, not in the saved library.
  app->store.active = 1;
  return app;
}

Playlist xtream_playlist(uint64_t id, const std::string& server, const std::string& name) {
  return Playlist{id, name, XtreamSource{server, "user", "pass"}, 1'700'000'000, std::nullopt};
}

Playlist link_playlist(uint64_t id, const std::string& url, const std::string& name) {
  return Playlist{id, name, M3uUrlSource{url}, 1'700'000'000, std::nullopt};
}

Playlist file_playlist(uint64_t id, const std::string& path, const std::string& name) {
  return Playlist{id, name, M3uFileSource{path}, 1'700'000'000, std::nullopt};
}

Catalog sample_catalog(size_t live, size_t movies, size_t series, int64_t fetched_at, bool rated) {
  auto items = [&](ItemKind kind, size_t count, const char* prefix) {
    std::vector<Item> list;
    for (size_t i = 0; i < count; ++i) {
      ItemFields item;
      item.kind = kind;
      item.name = std::string(prefix) + " " + std::to_string(i);
      item.key = std::string(prefix) + ":" + std::to_string(i);
      // Groups cycle G0, G1, G2: items 0, 3 and 6 fall in G0.
      item.group = "G" + std::to_string(i % 3);
      item.url = "http://127.0.0.1:9/" + item.key;
      // Stream ids start at 100 and series ids at 500, so show 2 has stream 102 and series 502.
      item.stream_id = 100 + i;
      if (kind == ItemKind::Series) item.series_id = 500 + i;
      // The rating text is i % 10: movie 12 gets "2". Live channels and series are never rated.
      if (rated && kind == ItemKind::Movie) item.rating = std::to_string(i % 10);
      list.push_back(make_item(item));
    }
    return build_section(std::move(list), {});
  };
  // Sections are built in the order live, movies, series, and the catalogue is stamped with
  // `fetched_at`.
  return Catalog{items(ItemKind::Live, live, "Channel"), items(ItemKind::Movie, movies, "Movie"),
                 items(ItemKind::Series, series, "Show"), fetched_at};
}

}  // namespace kerno::testing
