/*
 * Runs the playlist load job on the test thread against fake providers, temporary files and a
 * temporary data folder, and checks the messages it sends, the progress steps it marks, the cache
 * and step-sizes file it writes, and the exact text of each failure. JobRun gives the job a
 * channel, a manual clock fixed at kNow and a progress list preset with the Xtream step labels;
 * once the job returns, it drains the channel in order, and its helpers filter messages by type
 * and read back the step labels. Cases cover the cache-age rule for a following refresh, size and
 * line-length limits, paths that are not regular files, memory cost measured in a child process,
 * and how the App reports a job that cannot start or that throws.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.hpp"
#include "app/playlist_load.hpp"
#include "m3u/m3u.hpp"
#include "net/http.hpp"
#include "progress/progress.hpp"
#include "store/library.hpp"
#include "support/app_fakes.hpp"
#include "support/child_memory.hpp"
#include "support/fake_provider.hpp"
#include "support/secret_links.hpp"
#include "support/special_files.hpp"
#include "support/temp_data_dir.hpp"
#include "xtream/catalog_load.hpp"

namespace kerno {
namespace {

using testing::FakeProvider;
using testing::FakeAnswer;
using testing::json_answer;
using testing::sample_catalog;

// A fixed Unix time for the manual clock; fetched_at and every cache age below are measured from
// it.
constexpr int64_t kNow = 1'800'000'000;

// Answers the Xtream API: the request with no action returns an active account, and the listing
// actions return one live category with two channels and one series, or no items at all when empty
// is set.
void serve_xtream(FakeProvider& provider, bool empty = false) {
  provider.set_action("", json_answer(R"({"user_info":{"auth":1,"status":"Active","exp_date":"1900000000",)"
                                      R"("max_connections":"1","active_cons":"0"}})"));
  provider.set_action("get_live_categories", json_answer(R"([{"category_id":"1","category_name":"News"}])"));
  provider.set_action("get_live_streams",
                      json_answer(empty ? "[]" : R"([{"stream_id":11,"name":"One","category_id":"1"},)"
                                                 R"({"stream_id":12,"name":"Two","category_id":"1"}])"));
  provider.set_action("get_vod_categories", json_answer("[]"));
  provider.set_action("get_vod_streams", json_answer("[]"));
  provider.set_action("get_series_categories", json_answer("[]"));
  provider.set_action("get_series", json_answer(empty ? "[]" : R"([{"series_id":31,"name":"Show"}])"));
}

// A playlist body sent with an M3U content type.
FakeAnswer text_answer(std::string body) {
  FakeAnswer answer;
  answer.body = std::move(body);
  answer.content_type = "audio/x-mpegurl";
  return answer;
}

// Two entries in one group, so a good download of it yields two live items.
constexpr const char* kM3u =
    "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Channel A\nhttp://127.0.0.1:9/a.ts\n"
    "#EXTINF:-1 group-title=\"News\",Channel B\nhttp://127.0.0.1:9/b.ts\n";

// Runs one load job on this thread and collects what it sent.
struct JobRun {
  // Every message the job sent, in the order it sent them.
  std::vector<AppMsg> messages;
  // Shared with the job, which marks steps on it; read afterwards through progress_snapshot.
  std::shared_ptr<LoadProgress> progress = std::make_shared<LoadProgress>();

  // Networking is set up before the job runs. The steps are preset with the Xtream labels, so a
  // test can see whether the job replaced them; the load number 7 is echoed back in the job's
  // messages. The channel is drained only after the job has returned.
  JobRun(Source source, uint64_t id, LoadFrom from, bool auto_refresh = true) {
    net_global_init();
    auto [tx, rx] = AppChannel::make();
    auto clock = std::make_shared<testing::ManualClock>();
    clock->unix = kNow;
    progress_set_steps(*progress, xtream_step_labels());
    load_playlist_job(LoadJobInput{tx, std::move(source), id, from, auto_refresh, [] {}, progress, 7, clock});
    while (auto message = rx.try_receive()) messages.push_back(std::move(*message));
  }

  // Pointers into messages, so they stay valid only while this JobRun lives.
  template <class T>
  std::vector<const T*> all() const {
    std::vector<const T*> found;
    for (const AppMsg& message : messages) {
      if (const T* typed = std::get_if<T>(&message)) found.push_back(typed);
    }
    return found;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> result;
    for (const LoadStep& step : progress_snapshot(*progress)) result.push_back(step.label);
    return result;
  }
};

// An Xtream load sends two messages: the account first, then the catalogue. Both carry the load
// number, the catalogue is stamped with the clock's time and is written to the cache together with
// the step-sizes file.
TEST(AppLoadJob, XtreamLoadSendsTheAccountThenTheCatalogueAndCachesIt) {
  testing::TempDataDir dir;
  FakeProvider provider;
  serve_xtream(provider);
  JobRun run(XtreamSource{provider.base(), "user", "pass"}, 1, LoadFrom::Provider);

  ASSERT_EQ(run.messages.size(), 2u);
  const auto* account = std::get_if<msg::AccountLoaded>(&run.messages[0]);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->account.status, "Active");
  EXPECT_EQ(account->load_number, 7u);
  const auto* final_message = std::get_if<msg::PlaylistLoaded>(&run.messages[1]);
  ASSERT_TRUE(final_message);
  ASSERT_TRUE(final_message->result.ok()) << final_message->result.error();
  EXPECT_FALSE(final_message->from_cache);
  EXPECT_FALSE(final_message->refresh_follows);
  EXPECT_EQ(final_message->result->live.items.size(), 2u);
  EXPECT_EQ(final_message->result->fetched_at, kNow);
  // What the pages read beside it was worked out here, off the interface thread.
  ASSERT_TRUE(final_message->views);
  EXPECT_TRUE(final_message->views->search_index.at(ItemKind::Live).covers(final_message->result->live.items));

  auto cached = load_cached_catalog(1, XtreamSource{provider.base(), "user", "pass"});
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->live.items.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(step_sizes_path(1)));
}

// A cached catalogue is sent first; a fresh load follows only when the cache is more than twelve
// hours (43,200 s) old, automatic refresh is on, and the source is downloaded. Each cached
// catalogue holds one live item and one movie, hence two items.
TEST(AppLoadJob, CacheAgeDecidesWhetherAFreshLoadFollows) {
  struct Case {
    const char* name;
    Source source;
    int64_t age;
    bool auto_refresh;
    bool refresh_follows;
  };
  FakeProvider provider;
  serve_xtream(provider);
  provider.set_path("/list.m3u", text_answer(kM3u));
  const Case cases[] = {
      {"twelve hours", XtreamSource{provider.base(), "user", "pass"}, 43'200, true, false},
      {"a second more", XtreamSource{provider.base(), "user", "pass"}, 43'201, true, true},
      {"link, a second more", M3uUrlSource{provider.url("/list.m3u")}, 43'201, true, true},
      {"automatic refresh off", XtreamSource{provider.base(), "user", "pass"}, 90'000, false, false},
      {"fetched in the future", XtreamSource{provider.base(), "user", "pass"}, -50'000, true, false},
      {"a file, however old", M3uFileSource{"/nonexistent/list.m3u"}, 10'000'000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own data folder, so one case's cache cannot serve the next.
    testing::TempDataDir dir;
    save_cached_catalog(3, c.source, sample_catalog(1, 1, 0, kNow - c.age));
    const size_t requests_before = provider.request_count();
    JobRun run(c.source, 3, LoadFrom::CacheFirst, c.auto_refresh);

    auto loads = run.all<msg::PlaylistLoaded>();
    ASSERT_FALSE(loads.empty());
    EXPECT_TRUE(loads[0]->from_cache);
    EXPECT_EQ(loads[0]->refresh_follows, c.refresh_follows);
    EXPECT_EQ(loads[0]->result->item_count(), 2u);
    EXPECT_EQ(loads.size(), c.refresh_follows ? 2u : 1u);
    // Whether the provider was asked anything must match whether a refresh followed.
    EXPECT_EQ(provider.request_count() > requests_before, c.refresh_follows);
    if (c.refresh_follows) {
      EXPECT_FALSE(loads[1]->from_cache);
      EXPECT_TRUE(loads[1]->result.ok());
    }
  }
}

// Loading from the provider skips the cache: the nine-channel cached catalogue is never sent, only
// the two items downloaded.
TEST(AppLoadJob, WithoutTheCacheOnlyTheFreshResultIsSent) {
  testing::TempDataDir dir;
  FakeProvider provider;
  provider.set_path("/list.m3u", text_answer(kM3u));
  save_cached_catalog(4, M3uUrlSource{provider.url("/list.m3u")}, sample_catalog(9, 0, 0, kNow));
  JobRun run(M3uUrlSource{provider.url("/list.m3u")}, 4, LoadFrom::Provider);
  auto loads = run.all<msg::PlaylistLoaded>();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_FALSE(loads[0]->from_cache);
  EXPECT_EQ(loads[0]->result->live.items.size(), 2u);
  // A link load replaces the Xtream steps with a single Playlist step, finished with its item
  // count.
  EXPECT_EQ(run.labels(), std::vector<std::string>{"Playlist"});
  const LoadStep step = progress_snapshot(*run.progress).at(0);
  EXPECT_EQ(step.state, StepState::Done);
  EXPECT_EQ(step.detail, "2 items");
}

// A link shaped like an Xtream playlist link is tried as a server first; since the API reports
// auth 0, the job downloads the link as a plain playlist and sends no account.
TEST(AppLoadJob, AnXtreamStyleLinkThatIsNoServerIsDownloadedAsAPlaylist) {
  testing::TempDataDir dir;
  FakeProvider provider;
  // get.php answers with a playlist; player_api.php does not know the login.
  provider.set_path("/get.php", text_answer(kM3u));
  provider.set_action("", json_answer(R"({"user_info":{"auth":0}})"));
  JobRun run(M3uUrlSource{provider.url("/get.php?username=u&password=p&type=m3u_plus")}, 5, LoadFrom::Provider);

  EXPECT_TRUE(run.all<msg::AccountLoaded>().empty());
  auto loads = run.all<msg::PlaylistLoaded>();
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_TRUE(loads[0]->result.ok()) << loads[0]->result.error();
  EXPECT_EQ(loads[0]->result->live.items.size(), 2u);
  EXPECT_EQ(run.labels(), std::vector<std::string>{"Playlist"});
}

// A 404 ends the load with a failed result and marks the one step Failed with a short reason.
TEST(AppLoadJob, FailedDownloadMarksTheStep) {
  testing::TempDataDir dir;
  FakeProvider provider;
  provider.set_path("/list.m3u", FakeAnswer{404, "gone"});
  JobRun run(M3uUrlSource{provider.url("/list.m3u")}, 6, LoadFrom::Provider);
  auto loads = run.all<msg::PlaylistLoaded>();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_FALSE(loads[0]->result.ok());
  const LoadStep step = progress_snapshot(*run.progress).at(0);
  EXPECT_EQ(step.state, StepState::Failed);
  EXPECT_EQ(step.detail, "Couldn't download");
}

// A link that cannot be reached is named in the error by its server alone,
// whatever form its login takes.
TEST(AppLoadJob, TheErrorOfAFailedLinkNamesItsServerOnly) {
  testing::TempDataDir dir;
  for (const std::string& link : testing::secret_links("127.0.0.1:9")) {
    JobRun run(M3uUrlSource{link}, 6, LoadFrom::Provider);
    auto loads = run.all<msg::PlaylistLoaded>();
    ASSERT_EQ(loads.size(), 1u) << link;
    ASSERT_FALSE(loads[0]->result.ok()) << link;
    const std::string& error = loads[0]->result.error();
    EXPECT_TRUE(error.starts_with("Couldn't reach the server. Check the address and your internet connection. "
                                  "(http://127.0.0.1:9: Connection Failed: "))
        << error;
    // Whatever form the link's login takes, the password never appears in the error text.
    EXPECT_EQ(error.find(testing::kLinkPassword), std::string::npos) << error;
  }
}

// An Xtream answer with no items is an error with its own sentence; the five-channel cache from
// before stays untouched, and no step-sizes file is written.
TEST(AppLoadJob, AnEmptyCatalogueKeepsTheOldCache) {
  testing::TempDataDir dir;
  FakeProvider provider;
  serve_xtream(provider, true);
  const XtreamSource source{provider.base(), "user", "pass"};
  save_cached_catalog(8, source, sample_catalog(5, 0, 0, kNow));
  JobRun run(source, 8, LoadFrom::Provider);

  EXPECT_EQ(run.all<msg::AccountLoaded>().size(), 1u);
  auto loads = run.all<msg::PlaylistLoaded>();
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_FALSE(loads[0]->result.ok());
  EXPECT_EQ(loads[0]->result.error(), "The playlist loaded, but it doesn't contain any channels or videos.");
  EXPECT_EQ(load_cached_catalog(8, source)->live.items.size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(step_sizes_path(8)));
}

// The two bytes that are not valid UTF-8 in the file each become a U+FFFD replacement character in
// the channel name; a file's catalogue is stamped with the clock's time like a download.
TEST(AppLoadJob, PlaylistFiles) {
  testing::TempDataDir dir;
  const auto path = dir.path() / "list.m3u";
  std::ofstream(path, std::ios::binary) << "#EXTM3U\n#EXTINF:-1,Caf\xE9 \xFF TV\nhttp://127.0.0.1:9/c.ts\n";
  JobRun run(M3uFileSource{path.string()}, 9, LoadFrom::Provider);
  auto loads = run.all<msg::PlaylistLoaded>();
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_TRUE(loads[0]->result.ok());
  EXPECT_EQ(loads[0]->result->live.items.at(0).name(), "Caf\uFFFD \uFFFD TV");
  EXPECT_EQ(loads[0]->result->fetched_at, kNow);
  // A file leaves the four steps untouched, and the sizes file says so.
  for (const LoadStep& step : progress_snapshot(*run.progress)) EXPECT_EQ(step.state, StepState::Waiting);
  // The step-sizes file records zero for each of the four Xtream steps.
  std::ifstream sizes(step_sizes_path(9));
  std::string text((std::istreambuf_iterator<char>(sizes)), {});
  EXPECT_EQ(parse_step_sizes(text), (std::vector<uint64_t>{0, 0, 0, 0}));

  // A path that does not exist fails with an error that starts with the open-failure prefix.
  JobRun missing(M3uFileSource{(dir.path() / "nothing.m3u").string()}, 10, LoadFrom::Provider);
  auto failed = missing.all<msg::PlaylistLoaded>();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0]->result.error().starts_with("Couldn't open the playlist file: "));
}

// A playlist whose every entry was too long to read says so rather than that
// it holds nothing, from a file or downloaded.
TEST(AppLoadJob, APlaylistOfEntriesTooLongSaysWhy) {
  testing::TempDataDir dir;
  // The name alone is kLongestM3uLine characters, so with its prefix the line is longer than the
  // limit and the entry cannot be used.
  const std::string entry = "#EXTINF:-1," + std::string(kLongestM3uLine, 'T') + "\nhttp://127.0.0.1:9/a.ts\n";
  FakeProvider provider;
  const struct {
    int entries;
    std::string error;
  } cases[] = {
      {1, "The playlist loaded, but its only entry couldn't be used: it has a line longer than 64 KB."},
      {3, "The playlist loaded, but none of its 3 entries could be used: each has a line longer than 64 KB."},
  };
  for (const auto& c : cases) {
    std::string playlist = "#EXTM3U\n";
    for (int i = 0; i < c.entries; ++i) playlist += entry;
    const auto path = dir.path() / "long.m3u";
    std::ofstream(path, std::ios::binary) << playlist;
    provider.set_path("/long.m3u", text_answer(playlist));
    // The same playlist is loaded as a file and as a download, and both must give the same
    // sentence.
    for (const Source& source : {Source{M3uFileSource{path.string()}}, Source{M3uUrlSource{provider.url("/long.m3u")}}}) {
      JobRun run(source, 13, LoadFrom::Provider);
      auto loads = run.all<msg::PlaylistLoaded>();
      ASSERT_EQ(loads.size(), 1u);
      ASSERT_FALSE(loads[0]->result.ok());
      EXPECT_EQ(loads[0]->result.error(), c.error);
    }
  }
}

// A named pipe with no writer or a device chosen as the playlist file is
// refused at once with a sentence that says so.
TEST(AppLoadJob, APlaylistFileThatIsNoFileIsRefusedAtOnce) {
  // The three paths are a FIFO with no writer, a character device and a directory.
  testing::TempDataDir dir;
  const testing::Fifo fifo(dir.path() / "pipe.m3u");
  for (const std::string& path : {fifo.path().string(), std::string("/dev/zero"), dir.path().string()}) {
    // The run is built inside the timed call, so a job that blocked on the pipe fails the
    // ten-second check, and its messages are read afterwards.
    std::optional<JobRun> run;
    EXPECT_TRUE(testing::finishes_within(std::chrono::seconds(10), fifo,
                                         [&] { run.emplace(M3uFileSource{path}, 10, LoadFrom::Provider); }))
        << path;
    auto failed = run->all<msg::PlaylistLoaded>();
    ASSERT_EQ(failed.size(), 1u) << path;
    EXPECT_EQ(failed[0]->result.error(), "Couldn't open the playlist file: " + path + " is not a file") << path;
  }
}

// A playlist of more than 1 GiB is refused with one sentence, downloaded or
// read from a file (whose size is checked before it is read: the file here
// is sparse).
TEST(AppLoadJob, PlaylistsOverTheLimitAreRefused) {
  testing::TempDataDir dir;
  // The file is sparse: resizing it to one byte over kTextByteLimit takes almost no disk, and it
  // is refused by its size alone.
  const auto huge = dir.path() / "huge.m3u";
  std::ofstream(huge) << "#EXTM3U\n";
  std::filesystem::resize_file(huge, kTextByteLimit + 1);
  // The server announces a length one byte over the limit but sends only the header line, so the
  // refusal must come from the announced size.
  testing::RawServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kTextByteLimit + 1) +
                            "\r\nConnection: close\r\n\r\n#EXTM3U\n");
  const struct {
    const char* what;
    Source source;
    const char* step_detail;  // the download's step
  } cases[] = {
      {"a file", M3uFileSource{huge.string()}, ""},
      {"a download", M3uUrlSource{server.url("/list.m3u")}, "Couldn't download"},
  };
  for (const auto& c : cases) {
    JobRun run(c.source, 11, LoadFrom::Provider);
    auto loads = run.all<msg::PlaylistLoaded>();
    ASSERT_EQ(loads.size(), 1u) << c.what;
    ASSERT_FALSE(loads[0]->result.ok()) << c.what;
    EXPECT_EQ(loads[0]->result.error(), "The playlist is too large: Kerno loads playlists of up to 1 GB.") << c.what;
    // A file load has no download step to mark, so its step detail stays empty; the download marks
    // its step as failed.
    EXPECT_EQ(progress_snapshot(*run.progress).at(0).detail, c.step_detail) << c.what;
  }
}

// One load job run in a child process: its outcome and how far the child's
// peak memory rose.
testing::ChildRun load_in_child(const Source& source) {
  // The child reports one string: the item count on success, the error text on failure, or a note
  // when the number of final messages is not one.
  return testing::run_in_child([&] {
    JobRun run(source, 12, LoadFrom::Provider);
    auto loads = run.all<msg::PlaylistLoaded>();
    return loads.size() != 1          ? std::string("not one final message")
           : loads[0]->result.ok() ? std::to_string(loads[0]->result->item_count()) + " items"
                                   : loads[0]->result.error();
  });
}

// One absurd line costs about its own size, not several times it: a 200 MB
// address line, in a file or downloaded, loads as a playlist without items
// (its one entry too long); a file over the limit is refused without being
// read.
TEST(AppLoadJob, AbsurdPlaylistsCostAboutTheirSize) {
  testing::TempDataDir dir;
  // The playlist is padded with letters in the address line until it is exactly kLineSize bytes.
  constexpr size_t kLineSize = 200'000'000;
  std::string playlist = "#EXTM3U\n#EXTINF:-1,Long\nhttp://h/";
  playlist.append(kLineSize - playlist.size(), 'a');
  const auto line_file = dir.path() / "line.m3u";
  std::ofstream(line_file, std::ios::binary) << playlist;
  const auto huge_file = dir.path() / "huge.m3u";
  std::ofstream(huge_file) << "#EXTM3U\n";
  std::filesystem::resize_file(huge_file, kTextByteLimit + 1);
  // The server runs in its own process, so its copy of the playlist does not count toward the
  // child's memory.
  const testing::ProviderProcess provider(
      [&](FakeProvider& server) { server.set_path("/line.m3u", text_answer(std::move(playlist))); });

  const std::string empty = "The playlist loaded, but its only entry couldn't be used: it has a line longer than 64 KB.";
  const struct {
    const char* what;
    Source source;
    std::string outcome;
    // The rise must be at least 0.9 of the line, showing the line really was read, and at most 2.5
    // times it.
    double least_rise;  // the line itself is read: the measure sees it
    double most_rise;
  } cases[] = {
      {"a 200 MB line in a file", M3uFileSource{line_file.string()}, empty, 0.9 * kLineSize, 2.5 * kLineSize},
      {"a 200 MB line downloaded", M3uUrlSource{provider.url("/line.m3u")}, empty, 0.9 * kLineSize,
       2.5 * kLineSize},
      {"a file over 1 GiB", M3uFileSource{huge_file.string()},
       "The playlist is too large: Kerno loads playlists of up to 1 GB.", 0, 64 << 20},
  };
  for (const auto& c : cases) {
    testing::ChildRun load = load_in_child(c.source);
    EXPECT_EQ(load.outcome, c.outcome) << c.what;
    EXPECT_GE(load.peak_rise, c.least_rise) << c.what;
    EXPECT_LE(load.peak_rise, c.most_rise) << c.what;
  }
}

// A runner whose threads cannot start.
class RefusingJobs final : public JobRunner {
 public:
  // Calls on_failure at once instead of running the body, as a runner whose thread could not start
  // would.
  void start(JobKind, std::function<void()>, std::function<void()> on_failure) override { on_failure(); }
};

// Building the App with a saved link playlist asks the runner for a playlist load and a device
// sync; both are refused, and draining messages turns each into its end state.
TEST(AppLoadJob, AJobThatCannotRunEndsAsItsError) {
  testing::TempDataDir dir;
  Store store;
  store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u")};
  ASSERT_TRUE(save_store(store).ok());
  testing::AppHarness harness;
  AppEnv env = harness.env();
  env.jobs = std::make_shared<RefusingJobs>();
  App app(std::move(env));
  app.drain_messages();
  EXPECT_FALSE(app.loading);
  EXPECT_EQ(app.load_error, "Something went wrong while loading the playlist. Try again.");
  // The device sync ended too, so the next one can start.
  EXPECT_FALSE(app.device_sync_running);
}

// make_app queues three jobs; each body is replaced by one that throws, and only the load and
// device sync are run.
TEST(AppLoadJob, AJobThatThrowsEndsAsItsError) {
  testing::TempDataDir dir;
  Store store;
  store.playlists = {testing::link_playlist(1, "http://127.0.0.1:9/a.m3u")};
  ASSERT_TRUE(save_store(store).ok());
  testing::AppHarness harness;
  auto app = harness.make_app();
  ASSERT_EQ(harness.jobs->jobs.size(), 3u);
  for (auto& job : harness.jobs->jobs) job.body = [] { throw std::runtime_error("boom"); };
  harness.jobs->run(JobKind::PlaylistLoad);
  harness.jobs->run(JobKind::DeviceSync);
  app->drain_messages();
  // The exception does not escape: the load ends with the same generic sentence as a refused job,
  // and the sync is marked finished.
  EXPECT_EQ(app->load_error, "Something went wrong while loading the playlist. Try again.");
  EXPECT_FALSE(app->device_sync_running);
}

}  // namespace
}  // namespace kerno
