/*
 * Exercises `download_update`, `run_installer` and `installer_file_name` against a local fake
 * server. Each `InstallerDownload` test gets its own empty folder under the system temp directory
 * and a policy that saves there, verifies with the test signing key and allows plain HTTP.
 * `serve()` publishes a body at /dl/installer and returns the `UpdateInfo` that points at it. The
 * tests check three things: a signed body with an executable header and an allowed size is saved
 * privately. Every other body yields `kInvalidInstaller` and leaves the folder empty. Requests
 * that could never pass are refused before the server sees any request.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files.hpp"
#include "support/fake_vendor.hpp"
#include "updater/update.hpp"

namespace kerno {
namespace {
namespace fs = std::filesystem;

// A body of `size` bytes that starts with `header`.
std::string installer_body(std::string_view header, size_t size) {
  // `resize` pads with the filler byte up to `size`, so `installer_body("MZ", 1'500'000)` gives 2
  // header bytes and 1,499,998 filler bytes; a header longer than `size` would be cut.
  std::string body(header);
  body.resize(size, '\x5a');
  return body;
}

// `lstat` reads the path's own mode without following a link, and the mask drops the file-type
// bits so a private folder compares equal to 0700; if `lstat` fails the test is marked failed and
// the zeroed struct yields 0.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Waits for a file that a started program writes.
std::optional<std::string> wait_for_file(const fs::path& path) {
  // Polls every 10 ms for up to 30 seconds; the do-while reads at least once, and `nullopt` means
  // the file never appeared in time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    if (auto content = platform::read_whole_file(path)) return content;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

// A shell script that records its arguments, one a line, beside itself.
std::string recording_script(size_t size) {
  // The script writes to a .tmp name and then renames it, so `wait_for_file` can only see a
  // complete argument list; `exit 0` stops the shell before the filler, and the closing `#` begins
  // a comment on that line.
  return installer_body("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\nexit 0\n#",
                        size);
}

class InstallerDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    net_global_init();
    // The process id and test name keep concurrent runs and separate tests apart; `remove_all`
    // clears whatever an earlier run with the same name left.
    temp_ = fs::temp_directory_path() / ("kerno-update-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(temp_);
    fs::create_directories(temp_);
    policy_.public_key_hex = key_.public_hex();
    policy_.temp_folder = temp_;
    // The fake server speaks plain HTTP, so downloads from it would fail under the HTTPS rule.
    policy_.require_https = false;
  }
  void TearDown() override { fs::remove_all(temp_); }

  // Each call replaces the answer at the same path, so only the latest served body is
  // downloadable; the third `UpdateInfo` field stays empty.
  UpdateInfo serve(const std::string& body, std::string signature, const std::string& version = "0.7.0") {
    vendor_.set_path("/dl/installer", testing::FakeAnswer{.body = body});
    return UpdateInfo{version, vendor_.base() + "/dl/installer", "", std::move(signature)};
  }

  fs::path temp_;
  testing::SigningKey key_;
  testing::FakeProvider vendor_;
  InstallerPolicy policy_;
};

// The cases cover exactly `kMinInstallerSize` bytes, which is therefore accepted; a shell script,
// whose header also passes; and a gzip answer. Each saved file must sit one folder below `temp_`,
// have mode 0700 like its folder, and hold the served bytes unchanged.
TEST_F(InstallerDownload, SavesASignedInstallerPrivatelyAndCountsItsBytes) {
  struct Case {
    std::string body;
    bool gzip;
  };
  const Case cases[] = {
      {installer_body("\x7f" "ELF", kMinInstallerSize), false},
      {recording_script(3'000'000), false},
      // A compressed answer announces no usable size: the total stays 0.
      {installer_body("\x7f" "ELF", 2'000'000), true},
  };
  for (const Case& c : cases) {
    vendor_.set_path("/dl/installer", testing::FakeAnswer{.body = c.body, .gzip = c.gzip});
    UpdateInfo info{"0.7.0", vendor_.base() + "/dl/installer", "", key_.sign_base64(c.body)};
    auto progress = std::make_shared<UpdateDownloadProgress>();
    auto saved = download_update(info, progress, policy_);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->filename(), installer_file_name("0.7.0"));
    EXPECT_EQ(saved->parent_path().parent_path(), temp_);
    EXPECT_EQ(mode_of(saved->parent_path()), 0700u);
    EXPECT_EQ(mode_of(*saved), 0700u);
    EXPECT_EQ(platform::read_whole_file(*saved), c.body);
    EXPECT_EQ(progress->received.load(), c.body.size());
    EXPECT_EQ(progress->total.load(), c.gzip ? 0u : c.body.size());
    // Only this download holds the counters once it is over.
    EXPECT_EQ(progress.use_count(), 1);
  }
}

// `valid` passes with the same limit at the end, so each refusal comes from the one thing its case
// changes. With `byte_limit` at 2,000,000, a body of exactly that size is refused, as is a longer
// body whose signature covers just its first 2,000,000 bytes. `too_small` is one byte under the
// size the first test accepts.
TEST_F(InstallerDownload, RefusesWhatIsNotAValidSignedInstaller) {
  testing::SigningKey other_key;
  const std::string valid = installer_body("\x7f" "ELF", 1'500'000);
  const std::string too_small = installer_body("\x7f" "ELF", kMinInstallerSize - 1);
  const std::string windows_header = installer_body("MZ", 1'500'000);
  const std::string plain_data = installer_body("PK", 1'500'000);
  const std::string at_limit = installer_body("\x7f" "ELF", 2'000'000);
  const std::string over_limit = installer_body("\x7f" "ELF", 2'500'000);
  struct Case {
    const char* what;
    std::string body;
    std::string signature;
  };
  const Case cases[] = {
      {"too small", too_small, key_.sign_base64(too_small)},
      {"another platform's header", windows_header, key_.sign_base64(windows_header)},
      {"no executable header", plain_data, key_.sign_base64(plain_data)},
      {"signed by another key", valid, other_key.sign_base64(valid)},
      {"signature of other bytes", valid, key_.sign_base64(too_small)},
      {"unsigned", valid, ""},
      {"signature not base64", valid, "not base64!"},
      {"reached the byte limit", at_limit, key_.sign_base64(at_limit)},
      {"cut at the byte limit", over_limit, key_.sign_base64(over_limit.substr(0, 2'000'000))},
  };
  InstallerPolicy small_limit = policy_;
  small_limit.byte_limit = 2'000'000;
  for (const Case& c : cases) {
    auto saved = download_update(serve(c.body, c.signature), std::make_shared<UpdateDownloadProgress>(), small_limit);
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error(), kInvalidInstaller) << c.what;
  }
  // No refused download leaves a file or folder behind.
  EXPECT_TRUE(fs::is_empty(temp_));
  // The same valid body passes with the same settings.
  EXPECT_TRUE(download_update(serve(valid, key_.sign_base64(valid)), std::make_shared<UpdateDownloadProgress>(),
                              small_limit));
}

// Every case here would fail on policy or input alone, and the empty request log shows none of
// them reached the server.
TEST_F(InstallerDownload, RefusesBeforeDownloadingWhatCouldNeverPass) {
  const std::string valid = installer_body("\x7f" "ELF", 1'500'000);
  InstallerPolicy https_only = policy_;
  https_only.require_https = true;
  InstallerPolicy no_key = policy_;
  no_key.public_key_hex.clear();
  struct Case {
    const char* what;
    UpdateInfo info;
    InstallerPolicy policy;
  };
  const Case cases[] = {
      {"plain http", serve(valid, key_.sign_base64(valid)), https_only},
      {"no signature", serve(valid, ""), policy_},
      {"no key in this build", serve(valid, key_.sign_base64(valid)), no_key},
      {"version unfit for a file name", serve(valid, key_.sign_base64(valid), "../0.7.0"), policy_},
  };
  for (const Case& c : cases) {
    auto saved = download_update(c.info, std::make_shared<UpdateDownloadProgress>(), c.policy);
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error(), kInvalidInstaller) << c.what;
  }
  EXPECT_TRUE(vendor_.requests().empty());
  EXPECT_TRUE(fs::is_empty(temp_));
}

// /dl/missing was never set, and the expected sentence shows the fake server answers it with 404.
// Port 1 on the loopback address refuses connections. For that case only the prefix, up to the
// address, is compared because the cause text that follows varies.
TEST_F(InstallerDownload, ReportsHttpAndSaveFailures) {
  const std::string valid = installer_body("\x7f" "ELF", 1'500'000);
  // The sentence names the update and the cause, never the TV provider.
  vendor_.set_path("/dl/broken", testing::FakeAnswer{.status = 503});
  struct Case {
    std::string address, said;
  } cases[] = {
      {vendor_.base() + "/dl/missing", "Couldn't download the update (the server answered HTTP 404). Try again later."},
      {vendor_.base() + "/dl/broken", "Couldn't download the update (the server answered HTTP 503). Try again later."},
      {"http://127.0.0.1:1/dl/installer", "Couldn't download the update (couldn't reach http://127.0.0.1:1: "},
  };
  for (const Case& c : cases) {
    UpdateInfo info{"0.7.0", c.address, "", key_.sign_base64(valid)};
    auto failed = download_update(info, std::make_shared<UpdateDownloadProgress>(), policy_);
    ASSERT_FALSE(failed) << c.address;
    EXPECT_EQ(failed.error().substr(0, c.said.size()), c.said);
    EXPECT_TRUE(failed.error().ends_with(". Try again later.")) << failed.error();
    EXPECT_EQ(failed.error().find("provider"), std::string::npos) << failed.error();
  }

  InstallerPolicy gone = policy_;
  gone.temp_folder = temp_ / "no-such-folder";
  // A temp folder that does not exist makes saving fail with the system's error text.
  auto unsaved = download_update(serve(valid, key_.sign_base64(valid)), std::make_shared<UpdateDownloadProgress>(), gone);
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error(), "Couldn't save the update (No such file or directory).");
}

// The recording script at the minimum size passes every check, so starting it shows the exact
// arguments `run_installer` passes.
TEST_F(InstallerDownload, DownloadedInstallerStartsWithItsArguments) {
  const std::string script = recording_script(kMinInstallerSize);
  auto saved = download_update(serve(script, key_.sign_base64(script)), std::make_shared<UpdateDownloadProgress>(),
                               policy_);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(run_installer(*saved));
  auto arguments = wait_for_file(saved->string() + ".args");
  ASSERT_TRUE(arguments);
  // One argument per line, in the order given.
  EXPECT_EQ(*arguments, "/SILENT\n/SP-\n/NOCANCEL\n/CLOSEAPPLICATIONS\n");
}

TEST_F(InstallerDownload, InstallerThatCannotStartIsReported) {
  // Starting a path that does not exist fails with the system's error text.
  Status missing = run_installer(temp_ / "Kerno-Setup-0.7.0");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Couldn't start the installer (No such file or directory).");
}

// Only Windows builds add the .exe suffix.
TEST(InstallerFileName, NamesProductAndVersion) {
#ifdef _WIN32
  EXPECT_EQ(installer_file_name("0.7.0"), "Kerno-Setup-0.7.0.exe");
#else
  EXPECT_EQ(installer_file_name("0.7.0"), "Kerno-Setup-0.7.0");
#endif
}

}  // namespace
}  // namespace kerno
