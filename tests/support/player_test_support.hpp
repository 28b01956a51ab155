#pragma once
// Helpers for the player tests: private temporary folders, copies of the
// libmpv stand-ins, and reading what a stand-in recorded.

#include <filesystem>
#include <string>

namespace kerno::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies the stand-in library `stub` to `target` (folders created), private
// to the user so the loader trusts it.
void place_stub_library(const std::filesystem::path& stub, const std::filesystem::path& target);

// Whether the library file at `path` is loaded in this process now.
bool library_is_loaded(const std::filesystem::path& path);

// An exported function of the library at `path`, which must be loaded now.
void* loaded_library_symbol(const std::filesystem::path& path, const char* name);
template <class Function>
Function loaded_library_function(const std::filesystem::path& path, const char* name) {
  return reinterpret_cast<Function>(loaded_library_symbol(path, name));
}

// Writes an executable shell script.
void write_script(const std::filesystem::path& path, const std::string& body);

}  // namespace kerno::testing
