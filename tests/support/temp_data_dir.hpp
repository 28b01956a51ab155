#pragma once
// A private temporary folder used as the data folder for one test.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kerno::testing {

class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kerno-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    ::setenv("TALVESK_DATA_DIR", path_.c_str(), 1);
  }
  ~TempDataDir() {
    ::unsetenv("TALVESK_DATA_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kerno::testing
