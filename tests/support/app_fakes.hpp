#pragma once
// Stand-ins for what the application object is given from outside: a clock
// the test moves, a job runner that keeps jobs until the test runs them, and
// a built-in player that records commands.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/environment.hpp"
#include "players/tracks.hpp"

namespace kerno::testing {

class ManualClock final : public AppClock {
 public:
  int64_t unix = 1'800'000'000;
  MonotonicTime instant = MonotonicTime(std::chrono::hours(1000));

  int64_t unix_seconds() const override { return unix; }
  MonotonicTime monotonic() const override { return instant; }
  void advance(std::chrono::seconds by) {
    unix += by.count();
    instant += by;
  }
};

class QueuedJobs final : public JobRunner {
 public:
  struct Job {
    JobKind kind;
    std::function<void()> body;
    std::function<void()> on_failure;
  };

  void start(JobKind kind, std::function<void()> body, std::function<void()> on_failure) override {
    jobs.push_back({kind, std::move(body), std::move(on_failure)});
  }
  size_t count(JobKind kind) const;
  // Runs (or fails) every queued job of the kind on this thread, in order.
  void run(JobKind kind);
  void fail(JobKind kind);
  void drop(JobKind kind);

  std::vector<Job> jobs;

 private:
  std::vector<Job> take(JobKind kind);
};

// A built-in player that records what it is told and answers reads from
// the values a test puts in.
class RecordingPlayer final : public BuiltinPlayer {
 public:
  void command(const std::vector<std::string>& words) override { commands.push_back(words); }
  void set_property(std::string_view name, std::string_view value) override;
  void set_pause(bool paused) override;
  void set_volume(double volume) override;
  void set_mute(bool on) override;
  void seek_absolute(double seconds) override { seeks_to.push_back(seconds); }
  void seek_relative(double seconds) override { seeks.push_back(seconds); }
  void load(std::string_view url, std::string_view title, std::optional<double> start, bool keep_picture) override {
    loads.push_back({std::string(url), std::string(title), start, keep_picture});
  }
  // Succeeds unless `failing_command` is set; "screenshot-to-file" writes a
  // small file where it is told to, as libmpv would.
  Status run_command(const std::vector<std::string>& words) override;
  // Recorded only: a test queues the CommandDone itself.
  void run_command_async(uint64_t id, const std::vector<std::string>& words) override;
  std::optional<double> get_f64(std::string_view name) override;
  std::optional<int64_t> get_i64(std::string_view name) override;
  bool get_flag(std::string_view name) override;
  std::optional<std::string> get_string(std::string_view name) override;
  std::vector<MpvEvent> poll_events() override;
  bool painted_recently() override { return painted; }
  uint64_t frame_count() override { return frames; }
  bool awaiting_picture() override { return awaiting; }
  void shutdown(bool gl_context_current) override { shutdowns.push_back(gl_context_current); }

  // The track list the player reports ("track-list/...").
  void set_tracks(const std::vector<Track>& list);
  // The value last set for a property, or empty.
  std::string last_set(std::string_view name) const;

  struct Load {
    std::string url;
    std::string title;
    std::optional<double> start;  // seconds in, for a film resumed
    bool keeps_picture = false;   // the last picture stays until the new one (a reconnection)
    bool operator==(const Load&) const = default;
  };

  std::vector<std::vector<std::string>> commands;
  std::vector<std::vector<std::string>> run_commands;
  std::vector<std::pair<uint64_t, std::vector<std::string>>> async_commands;
  std::vector<std::pair<std::string, std::string>> properties_set;
  std::vector<Load> loads;
  std::vector<bool> pauses;
  std::vector<double> seeks;     // relative
  std::vector<double> seeks_to;  // absolute
  std::vector<bool> shutdowns;
  std::vector<MpvEvent> events;  // handed out by the next poll_events
  std::optional<std::string> failing_command;

  std::map<std::string, double, std::less<>> f64;
  std::map<std::string, int64_t, std::less<>> i64;
  std::map<std::string, bool, std::less<>> flags;
  std::map<std::string, std::string, std::less<>> strings;
  bool painted = false;
  uint64_t frames = 0;
  bool awaiting = false;
};

struct AppHarness {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<QueuedJobs> jobs = std::make_shared<QueuedJobs>();
  std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
  int repaints = 0;
  // The start values of each start of the built-in player; a failing start
  // gives `player_start_error`.
  std::vector<MpvInit> player_starts;
  std::optional<std::string> player_start_error;
  // The web pages and mail addresses the App opened, in order.
  std::vector<std::string> opened_links;

  // With the built-in player, no vendor service and a fixed secret.
  AppEnv env();
  // Starts the built-in player as the window does after its first frame,
  // and lets its start finish.
  void finish_player_start(App& app);
  // An App whose built-in player has started.
  std::unique_ptr<App> make_app();
  // Saves `store` as the library, builds the App on it and forgets the jobs
  // start-up queued.
  std::unique_ptr<App> start(const Store& store);
  // Starts on a library of one Xtream playlist (id 1, on a port nobody
  // answers), then makes it the active one, as drawing tests want it.
  std::unique_ptr<App> start_with_one_playlist();
};

// Playlists for tests.
Playlist xtream_playlist(uint64_t id, const std::string& server, const std::string& name = "TV");
Playlist link_playlist(uint64_t id, const std::string& url, const std::string& name = "Link");
Playlist file_playlist(uint64_t id, const std::string& path, const std::string& name = "File");

// A catalogue with the given numbers of live channels, movies and series,
// in groups "G0", "G1", ...; movie i is rated i when `rated`.
Catalog sample_catalog(size_t live, size_t movies, size_t series, int64_t fetched_at = 0, bool rated = false);

}  // namespace kerno::testing
