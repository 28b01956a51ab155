#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kerno::platform {
namespace fs = std::filesystem;

namespace {

Failure os_failure(const char* step, int error) { return fail(std::string(step) + ": " + std::strerror(error)); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void sync_folder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

void note_read_failure(ReadFailure* failure, int error) {
  if (failure) {
    failure->missing = error == ENOENT;
    failure->too_large = error == EFBIG;
    failure->message = std::strerror(error);
  }
}

ssize_t read_some(int fd, char* into, size_t bytes) {
  ssize_t got;
  do {
    got = ::read(fd, into, bytes);
  } while (got < 0 && errno == EINTR);
  return got;
}

// The open does not wait: a named pipe with no writer would hold it for good, and a device never ends. Anything
// but a regular file is refused before a byte is read.
int open_regular_file(const fs::path& path, size_t& size, ReadFailure* failure) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    note_read_failure(failure, errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    note_read_failure(failure, errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    if (failure) {
      *failure = ReadFailure{};
      failure->not_a_file = true;
      failure->message = path.string() + " is not a file";
    }
    return -1;
  }
  // Reads of a file wait for the disk as usual.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    note_read_failure(failure, errno);
    return -1;
  }
  size = static_cast<size_t>(info.st_size);
  return fd.release();
}

constexpr size_t kReadStep = size_t{4} << 20;

// Writes a zero into each page, which the buffer already holds.
void touch_pages(char* data, size_t bytes) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  for (size_t at = 0; at < bytes; at += page) static_cast<volatile char*>(data)[at] = 0;
}

}  // namespace

std::optional<fs::path> user_data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    return fs::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

Status create_private_directories(const fs::path& folder) {
  if (folder.empty()) return {};
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    if (Status status = create_private_directories(parent); !status.ok()) return status;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_failure("create folder", errno);
  if (!fs::is_directory(folder, error)) return fail("create folder: not a folder");
  return {};
}

Status write_file_durably(const fs::path& path, std::string_view bytes) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return os_failure("open", errno);
  // A file left by an older version may have looser permissions.
  ::fchmod(fd.get(), 0600);
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_failure("write", errno);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (::fsync(fd.get()) != 0) return os_failure("flush", errno);
  if (::close(fd.release()) != 0) return os_failure("close", errno);
  return {};
}

Status replace_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return os_failure("rename", errno);
  sync_folder(to.parent_path());
  return {};
}

std::optional<std::string> read_whole_file(const fs::path& path, ReadFailure* failure) {
  auto report = [&](int error) -> std::optional<std::string> {
    note_read_failure(failure, error);
    return std::nullopt;
  };
  size_t expected = 0;
  FileDescriptor fd(open_regular_file(path, expected, failure));
  if (fd.get() < 0) return std::nullopt;
  std::string content;
  // Room past the end lets the JSON parser read in place; a large file fills large pages, as an answer does.
  content.reserve(expected + 64);
  advise_large_pages(content.data(), content.capacity());
  content.resize(expected);
  size_t filled = 0;
  while (true) {
    if (filled == content.size()) {
      // Read on through a small buffer: a file that grew meanwhile is read whole, one that did not costs no copy.
      char probe[4096];
      ssize_t got = read_some(fd.get(), probe, sizeof probe);
      if (got < 0) return report(errno);
      if (got == 0) break;
      content.append(probe, static_cast<size_t>(got));
      filled = content.size();
      continue;
    }
    ssize_t got = read_some(fd.get(), content.data() + filled, content.size() - filled);
    if (got < 0) return report(errno);
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  content.resize(filled);
  return content;
}

std::optional<InputBuffer> read_whole_file_into_buffer(const fs::path& path, size_t spare, ReadFailure* failure,
                                                       uint64_t most_bytes) {
  auto report = [&](int error) -> std::optional<InputBuffer> {
    note_read_failure(failure, error);
    return std::nullopt;
  };
  size_t expected = 0;
  FileDescriptor fd(open_regular_file(path, expected, failure));
  if (fd.get() < 0) return std::nullopt;
  if (expected > most_bytes) return report(EFBIG);
  try {
    InputBuffer buffer = InputBuffer::with_size(0, expected + spare);
    size_t filled = 0;
    while (true) {
      size_t room = buffer.capacity() - spare - filled;
      if (room == 0) {
        // Read on through a small buffer: a file that grew meanwhile is read whole, one that did not costs no copy.
        char probe[4096];
        ssize_t got = read_some(fd.get(), probe, sizeof probe);
        if (got < 0) return report(errno);
        if (got == 0) break;
        auto extra = static_cast<size_t>(got);
        if (filled + extra > most_bytes) return report(EFBIG);
        InputBuffer larger = InputBuffer::with_size(0, 2 * (filled + extra) + spare);
        std::memcpy(larger.data(), buffer.data(), filled);
        std::memcpy(larger.data() + filled, probe, extra);
        buffer = std::move(larger);
        filled += extra;
        continue;
      }
      // The pages are faulted in here, a step at a time, before the kernel copies into them: a fault taken inside
      // read() holds the address space's lock while it clears a large page, and a thread mapping a library (the
      // window system's start beside the early catalogue read) waits on every one of them.
      room = std::min(room, kReadStep);
      touch_pages(buffer.data() + filled, room);
      ssize_t got = read_some(fd.get(), buffer.data() + filled, room);
      if (got < 0) return report(errno);
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    buffer.set_size(filled);
    return buffer;
  } catch (const std::bad_alloc&) {
    return report(ENOMEM);
  }
}

}  // namespace kerno::platform
