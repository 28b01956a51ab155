/*
 * Saves a downloaded program as a new file inside a freshly made private folder, checking each
 * filesystem step and undoing it on failure. The name is checked first, then mkdtemp makes the
 * folder, and the folder is opened by descriptor. The file is then created relative to that
 * folder, written in full, flushed and closed. On any failure the file and folder are removed and
 * the first system error is returned.
 */
#include "platform/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kerno::platform {
namespace fs = std::filesystem;

namespace {

Failure os_failure(int error) { return fail(std::strerror(error)); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

Result<fs::path> save_private_program(const fs::path& parent, std::string_view prefix, std::string_view name,
                                      std::string_view bytes) {
  // A name with a slash or a dot entry would put the file outside the new folder, or point at the
  // folder itself.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return os_failure(EINVAL);
  }
  // mkdtemp makes the folder 0700 under a name nobody could have prepared in advance.
  std::string folder_template = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(folder_template.data()) == nullptr) return os_failure(errno);
  fs::path folder(folder_template);

  int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0) {
    int error = errno;
    ::rmdir(folder.c_str());
    return os_failure(error);
  }
  std::string file_name(name);
  // Creating relative to the held folder descriptor keeps the file in the folder just made even if
  // that path is changed afterwards. O_EXCL fails rather than open a file that already exists.
  int fd = ::openat(folder_fd, file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // The user's umask must not take away the right to run it.
    if (::fchmod(fd, 0700) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlinkat(folder_fd, file_name.c_str(), 0);
  }
  ::close(folder_fd);
  if (error != 0) {
    ::rmdir(folder.c_str());
    return os_failure(error);
  }
  return folder / file_name;
}

}  // namespace kerno::platform
