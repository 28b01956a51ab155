/*
 * Asks the desktop for a file by running zenity, then kdialog, as child processes with an argument
 * vector. Each child's standard output is captured through a pipe, and its exit code decides
 * whether a file was chosen, the user cancelled, or the next chooser is tried. start_file_choice
 * runs the choice on a detached thread and stores the answer in a mutex-guarded pending object.
 * take() then hands it out once.
 */
#include "platform/file_chooser.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <thread>

#include "platform/process.hpp"

// The process environment, passed to posix_spawn so the chooser sees the same variables as this
// program.
extern char** environ;

namespace kerno::platform {
namespace {

// "*.m3u *.M3U *.m3u8 *.M3U8 ..."
std::string patterns(const FileFilter& filter) {
  std::string text;
  for (const std::string& extension : filter.extensions) {
    std::string upper = extension;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Each extension is written as given and in upper case; {"m3u"} gives "*.m3u *.M3U".
    for (const std::string* spelling : std::initializer_list<const std::string*>{&extension, &upper}) {
      if (!text.empty()) text += ' ';
      text += "*.";
      text += *spelling;
    }
  }
  return text;
}

struct Run {
  bool started = false;
  int exit_code = -1;
  std::string output;
};

// Runs `program` with `arguments`, its standard output captured, and waits.
Run run_captured(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  Run run;
  int pipe_ends[2];
  // If the pipe cannot be made, `started` stays false and the caller tries the next chooser.
  if (::pipe(pipe_ends) != 0) return run;
  std::vector<std::string> storage;
  storage.push_back(program.string());
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into `storage`, which must stay alive until posix_spawn has returned.
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end, and both original descriptors are
  // closed there so the child holds no stray pipe ends.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, storage.front().c_str(), &actions, nullptr, argv.data(), environ);
  // Next, the parent closes its own write end, so read sees end of file once the child exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (error != 0) {
    ::close(pipe_ends[0]);
    return run;
  }
  run.started = true;
  char buffer[4096];
  for (;;) {
    // Reading continues past 65536 bytes but drops the extra, so the child never blocks on a full
    // pipe; one last chunk may push the total up to 4095 bytes over.
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      // A path is short; a chooser that talks on and on is not listened to.
      if (run.output.size() < 65536) run.output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  // The child is always reaped, with retries on EINTR; a child ended by a signal gets exit code -1
  // and the next chooser is tried.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

std::vector<std::string> zenity_arguments(const std::string& title, const FileFilter& filter) {
  // Title "Open" and filter "Playlists" with {"m3u"} give "--title=Open" and
  // "--file-filter=Playlists | *.m3u *.M3U".
  return {"--file-selection", "--title=" + title, "--file-filter=" + filter.name + " | " + patterns(filter)};
}

std::vector<std::string> kdialog_arguments(const std::string& title, const FileFilter& filter) {
  // kdialog starts in HOME, or in "." when HOME is unset or empty.
  const char* home = std::getenv("HOME");
  return {"--title", title, "--getopenfilename", home && *home ? home : ".", patterns(filter) + "|" + filter.name};
}

FileChoice choose_file(const std::string& title, const FileFilter& filter) {
  struct Chooser {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Chooser choosers[] = {{"zenity", zenity_arguments(title, filter)},
                              {"kdialog", kdialog_arguments(title, filter)}};
  for (const Chooser& chooser : choosers) {
    // An empty path means the program is not on PATH.
    const std::filesystem::path program = find_on_path(chooser.name);
    if (program.empty()) continue;
    Run run = run_captured(program, chooser.arguments);
    if (!run.started) continue;
    // 0: a file was chosen; 1: the user cancelled; anything else: the
    // chooser could not show itself, so the next one may.
    if (run.exit_code == 1) return {ChooserOutcome::Cancelled, {}};
    if (run.exit_code != 0) continue;
    while (!run.output.empty() && (run.output.back() == '\n' || run.output.back() == '\r')) run.output.pop_back();
    if (run.output.empty()) return {ChooserOutcome::Cancelled, {}};
    return {ChooserOutcome::Chosen, std::filesystem::path(run.output)};
  }
  return {ChooserOutcome::Unavailable, {}};
}

std::optional<FileChoice> PendingFileChoice::take() {
  // The answer is moved out and cleared, so a second take returns none until finish stores a new
  // one.
  std::lock_guard guard(lock_);
  std::optional<FileChoice> answer = std::move(answer_);
  answer_.reset();
  return answer;
}

void PendingFileChoice::finish(FileChoice choice) {
  std::lock_guard guard(lock_);
  answer_ = std::move(choice);
}

std::shared_ptr<PendingFileChoice> start_file_choice(const std::string& title, const FileFilter& filter,
                                                     std::function<void()> on_done) {
  auto pending = std::make_shared<PendingFileChoice>();
  try {
    // The thread holds copies of title, filter and callback plus a share of `pending`, so it can
    // outlive the caller. finish runs before on_done, so the callback can already take the answer;
    // exceptions from either step are swallowed.
    std::thread([pending, title, filter, on_done] {
      FileChoice choice;
      try {
        choice = choose_file(title, filter);
      } catch (...) {
        choice = FileChoice{};
      }
      pending->finish(std::move(choice));
      try {
        if (on_done) on_done();
      } catch (...) {
      }
    }).detach();
  } catch (...) {
    // If the thread cannot start, a default answer is stored at once and on_done is never called.
    pending->finish(FileChoice{});
  }
  return pending;
}

}  // namespace kerno::platform
