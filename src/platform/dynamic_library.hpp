#pragma once
// Loading shared libraries at run time, so the program starts without them.

#include <filesystem>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace kerno::platform {

// One loaded shared library. It is unloaded when the object goes, unless
// keep_loaded_for_process() was called: a library whose threads may still run
// (a started player core) must never be unloaded under them.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads the file at `path`, resolving every symbol now; the failure holds
  // the loader's text.
  static Result<DynamicLibrary> open_file(const std::filesystem::path& path);
  // Loads a library by file name through the system's search.
  static Result<DynamicLibrary> open_by_name(const std::string& name);

  bool loaded() const { return handle_ != nullptr; }
  // The address of an exported symbol, or the loader's text.
  Result<void*> symbol(const char* name) const;
  void keep_loaded_for_process() { keep_loaded_ = true; }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void unload();

  void* handle_ = nullptr;
  bool keep_loaded_ = false;
};

// Whether a library file found in one of the program's own folders may be
// loaded: it belongs to the current user or to root, and neither its group
// nor others may write it, so nobody else can plant code in the program.
bool is_trusted_library_file(const std::filesystem::path& path);

// The folder of the running program, when the system can tell.
std::optional<std::filesystem::path> program_folder();

// The file name of the libmpv build this platform looks for.
inline constexpr const char* kLibmpvFileName =
#ifdef _WIN32
    "libmpv-2.dll";
#else
    "libmpv.so.2";
#endif

}  // namespace kerno::platform
