#include "platform/file_chooser.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/process.hpp"

extern char** environ;

namespace kerno::platform {

namespace {

constexpr size_t kOutputLimit = 64 * 1024;

std::string start_folder_of(const FileChoice& choice) {
  if (choice.start_folder) return choice.start_folder->string();
  if (choice.program) return "/usr/bin";
  return {};
}

struct Finished {
  int exit_code = -1;
  std::string output;
};

// Runs the command with no shell, its standard output read back; none when
// it could not be started.
std::optional<Finished> run_for_output(const std::vector<std::string>& command) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> storage = command;
  std::vector<char*> argv;
  for (auto& word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (error != 0) {
    ::close(pipe_ends[0]);
    return std::nullopt;
  }

  Finished finished;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (finished.output.size() < kOutputLimit) finished.output.append(buffer.data(), static_cast<size_t>(got));
  }
  ::close(pipe_ends[0]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return finished;
  }
  if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
  return finished;
}

}  // namespace

std::vector<std::string> zenity_command(const FileChoice& choice) {
  std::vector<std::string> command{"zenity", "--file-selection", "--title=" + choice.title};
  const std::string folder = start_folder_of(choice);
  if (!folder.empty()) command.push_back("--filename=" + folder + "/");
  if (!choice.extensions.empty()) {
    std::string filter = (choice.filter_name.empty() ? std::string("Files") : choice.filter_name) + " |";
    for (const auto& extension : choice.extensions) {
      filter += " *." + extension;
      std::string upper = extension;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      if (upper != extension) filter += " *." + upper;
    }
    command.push_back("--file-filter=" + filter);
  }
  return command;
}

std::vector<std::string> kdialog_command(const FileChoice& choice) {
  std::string folder = start_folder_of(choice);
  if (folder.empty()) folder = ".";
  std::vector<std::string> command{"kdialog", "--title", choice.title, "--getopenfilename", folder};
  if (!choice.extensions.empty()) {
    std::string patterns;
    for (const auto& extension : choice.extensions) patterns += (patterns.empty() ? "*." : " *.") + extension;
    command.push_back((choice.filter_name.empty() ? std::string("Files") : choice.filter_name) + " (" + patterns +
                      ")");
  }
  return command;
}

std::optional<std::filesystem::path> chosen_path(const std::string& output) {
  const std::string line = output.substr(0, output.find('\n'));
  std::filesystem::path path(line);
  if (line.empty() || !path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> choose_file(const FileChoice& choice) {
  for (const auto& command : {zenity_command(choice), kdialog_command(choice)}) {
    if (find_on_path(command.front()).empty()) continue;
    auto finished = run_for_output(command);
    if (!finished) continue;
    // The first chooser that ran has the user's answer, a cancel included.
    if (finished->exit_code != 0) return std::nullopt;
    return chosen_path(finished->output);
  }
  return std::nullopt;
}

}  // namespace kerno::platform
