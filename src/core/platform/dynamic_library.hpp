#pragma once
// Loaded at run time, so the program starts without them.

#include <filesystem>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace kerno::platform {

// Unloaded when the object goes, unless keep_loaded_for_process() was called: a library whose threads may still
// run (a started player core) must never be unloaded under them.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Every symbol is resolved now; the failure holds the loader's text.
  static Result<DynamicLibrary> open_file(const std::filesystem::path& path);
  static Result<DynamicLibrary> open_by_name(const std::string& name);

  bool loaded() const { return handle_ != nullptr; }
  Result<void*> symbol(const char* name) const;
  void keep_loaded_for_process() { keep_loaded_ = true; }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void unload();

  void* handle_ = nullptr;
  bool keep_loaded_ = false;
};

// A library in one of the program's own folders must belong to the user or root and be writable by neither group
// nor others, so nobody else can plant code in the program.
bool is_trusted_library_file(const std::filesystem::path& path);

std::optional<std::filesystem::path> program_folder();

inline constexpr const char* kLibmpvFileName =
#ifdef _WIN32
    "libmpv-2.dll";
#else
    "libmpv.so.2";
#endif

inline constexpr const char* kLibcurlFileName =
#ifdef _WIN32
    "libcurl.dll";
#else
    "libcurl.so.4";
#endif

}  // namespace kerno::platform
