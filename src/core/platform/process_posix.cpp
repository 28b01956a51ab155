/*
 * Starts other programs without a shell, in one of two ways. A detached start leaves a background
 * thread to reap the child; the other runs the child to the end and reads back its standard
 * output. The file also finds runnable files on PATH. Both ways of starting build a
 * null-terminated argv with the program as argument zero and pass the environment from
 * child_environment. leave_shader_disk_cache_off_before_threads changes the environment, so it
 * must run before any thread exists, and the flag it sets decides what every later start strips.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace kerno::platform {

namespace {

constexpr std::string_view kShaderCacheSetting = "MESA_SHADER_CACHE_DISABLE=true";
// True only when this process added the setting itself, so a value the user set is passed on to
// children unchanged.
bool shader_cache_setting_added = false;

// The environment for a program this one starts: its own, without the settings made for this process alone.
std::vector<char*> child_environment() {
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (shader_cache_setting_added && std::string_view(*variable) == kShaderCacheSetting) continue;
    variables.push_back(*variable);
  }
  variables.push_back(nullptr);
  return variables;
}

}  // namespace

void leave_shader_disk_cache_off_before_threads() {
  // Without this return, setenv with overwrite 0 would still report success for an existing value,
  // and a user's own "true" would then be stripped from children.
  if (std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr) return;
  shader_cache_setting_added = ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;
}

Status spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::string reason = start_detached(program, arguments);
  if (!reason.empty()) return fail("Couldn't start " + program + ": " + reason);
  return {};
}

std::string start_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv_storage;
  argv_storage.reserve(arguments.size() + 1);
  argv_storage.push_back(program);
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argv_storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so a terminal's Ctrl+C aimed at us does not stop the player or installer.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<char*> environment = child_environment();
  pid_t pid = 0;
  // A program name without a slash is searched on PATH by posix_spawnp. A name with a slash is
  // used as given, relative to the current folder when not absolute.
  int error = program.find('/') == std::string::npos
                  ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environment.data())
                  : posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error instead of setting errno. A non-empty reason is what callers
  // read as failure.
  if (error != 0) return std::strerror(error);

  // Reap the child when it ends; the thread owns nothing but the pid.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::optional<ProgramOutput> run_and_read(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments) {
  std::vector<std::string> argv_storage;
  argv_storage.reserve(arguments.size() + 1);
  argv_storage.push_back(program.string());
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argv_storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  pid_t pid = 0;
  std::vector<char*> environment = child_environment();
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (error != 0) {
    ::close(pipe_ends[0]);
    return std::nullopt;
  }

  ProgramOutput result;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      // A chooser prints one path; anything far longer is not one.
      if (result.output.size() < 1'000'000) result.output.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports -1, the same as ProgramOutput's default.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return {};
  std::string_view folders(path);
  while (!folders.empty()) {
    auto colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    // Empty entries, as from "::" or a leading colon, are skipped rather than meaning the current
    // folder.
    if (folder.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (is_executable_file(candidate)) return candidate;
  }
  return {};
}

}  // namespace kerno::platform
