// The libraries that write to the terminal on their own are kept quiet.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "platform/library_logs.hpp"
#include "support/player_test_support.hpp"

namespace kerno {
namespace {

// What `run` wrote to the process's standard error.
std::string standard_error_of(const std::function<void()>& run) {
  // Standard error goes to a file in a temporary folder, and the file is read back only after the
  // original descriptor is restored.
  testing::TempFolder folder;
  const std::string path = (folder.path() / "stderr.txt").string();
  // Flushing first keeps text already buffered by stdio from landing in the capture file.
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  std::FILE* file = std::fopen(path.c_str(), "w");
  // If the descriptor copy or the file fails, `run` is never called and this marker text is
  // returned instead.
  if (saved < 0 || file == nullptr) return "(not captured)";
  ::dup2(::fileno(file), STDERR_FILENO);
  run();
  // Flushing before the restore sends whatever `run` left in the stdio buffer into the file rather
  // than to the terminal.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(file);
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LibraryLogs, TheSoundLibrarysComplaintsGoNowhere) {
  // The library is loaded by name at run time, so a machine without it skips the test instead of
  // failing to link.
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW);
  if (alsa == nullptr) GTEST_SKIP() << "no ALSA library";
  using PcmOpen = int (*)(void**, const char*, int, int);
  using PcmClose = int (*)(void*);
  auto open = reinterpret_cast<PcmOpen>(::dlsym(alsa, "snd_pcm_open"));
  auto close = reinterpret_cast<PcmClose>(::dlsym(alsa, "snd_pcm_close"));
  ASSERT_NE(open, nullptr);
  // A device name that does not exist makes the open fail; the handle is closed only when the open
  // succeeded.
  auto open_missing_device = [&] {
    void* pcm = nullptr;
    if (open(&pcm, "kerno_no_such_device", 0, 0) == 0 && close != nullptr) close(pcm);
  };
  // On its own the library tells the terminal of a device it can't open.
  EXPECT_NE(standard_error_of(open_missing_device).find("kerno_no_such_device"), std::string::npos);
  // The first expectation proves there was output to silence; after this call the same failing
  // open must leave standard error empty.
  platform::quiet_sound_library();
  EXPECT_EQ(standard_error_of(open_missing_device), "");
}

TEST(LibraryLogs, TheSoundServersLogIsOffUnlessTheUserAskedForIt) {
  struct Case {
    std::optional<std::string> set;
    std::string after;
  } cases[] = {{std::nullopt, "0"}, {"3", "3"}};
  for (const Case& c : cases) {
    if (c.set) {
      ::setenv("PIPEWIRE_DEBUG", c.set->c_str(), 1);
    } else {
      ::unsetenv("PIPEWIRE_DEBUG");
    }
    platform::quiet_library_logs_before_threads();
    const char* value = std::getenv("PIPEWIRE_DEBUG");
    EXPECT_EQ(value != nullptr ? std::string(value) : "(unset)", c.after);
  }
  ::unsetenv("PIPEWIRE_DEBUG");
}

}  // namespace
}  // namespace kerno
