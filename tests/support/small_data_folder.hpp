#pragma once
// A data folder on a file system of its own, a few hundred KiB large, to see
// what the program does when the disk fills. Mounting needs the right to
// mount (root on this test machine); without it `mounted()` is false and the
// test says so by skipping.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/temp_data_dir.hpp"

namespace kerno::testing {

class SmallDataFolder {
 public:
  explicit SmallDataFolder(size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_not_ = std::strerror(errno);
    }
  }
  ~SmallDataFolder() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallDataFolder(const SmallDataFolder&) = delete;
  SmallDataFolder& operator=(const SmallDataFolder&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDataDir dir_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace kerno::testing
