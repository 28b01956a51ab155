/*
 * Loads shared libraries with dlopen and owns each handle, closing it with dlclose when the object
 * is destroyed or assigned over, unless it was kept loaded for the process. A move passes both the
 * handle and the keep flag, and leaves the source empty, so only one object ever closes a given
 * handle. The file also checks a library file's owner and write bits, and finds the program's
 * folder through /proc/self/exe.
 */
#include "platform/dynamic_library.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kerno::platform {
namespace fs = std::filesystem;

namespace {

// dlerror returns the text of the last loader error and clears it; when nothing was recorded it
// returns null, and a fixed text is used instead.
Failure loader_failure() {
  const char* reason = ::dlerror();
  return fail(reason != nullptr ? reason : "the library couldn't be loaded");
}

}  // namespace

DynamicLibrary::~DynamicLibrary() { unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), keep_loaded_(std::exchange(other.keep_loaded_, false)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // Self-assignment is skipped, since unloading first would close the very handle that is about
    // to be kept.
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
    keep_loaded_ = std::exchange(other.keep_loaded_, false);
  }
  return *this;
}

void DynamicLibrary::unload() {
  // When the keep flag is set, the handle is dropped without dlclose, so the library stays mapped
  // until the process ends. The handle is cleared either way, so a second call does nothing.
  if (handle_ != nullptr && !keep_loaded_) ::dlclose(handle_);
  handle_ = nullptr;
}

Result<DynamicLibrary> DynamicLibrary::open_file(const fs::path& path) {
  // A bare file name would make dlopen search; a path with a slash does not.
  fs::path explicit_path = path.has_parent_path() ? path : fs::path(".") / path;
  // RTLD_NOW resolves every symbol at load time, so a missing one fails here rather than at its
  // first call. A bare "libmpv.so.2" is opened as "./libmpv.so.2".
  void* handle = ::dlopen(explicit_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return loader_failure();
  return DynamicLibrary(handle);
}

Result<DynamicLibrary> DynamicLibrary::open_by_name(const std::string& name) {
  // A name with no slash lets dlopen search the loader's usual library paths.
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return loader_failure();
  return DynamicLibrary(handle);
}

Result<void*> DynamicLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return fail("no library loaded");
  ::dlerror();
  // A symbol's address may itself be null, so failure is judged by dlerror, which was cleared just
  // before this call.
  void* address = ::dlsym(handle_, name);
  if (address != nullptr) return address;
  const char* reason = ::dlerror();
  return fail(reason != nullptr ? reason : "dlsym failed, but the loader did not report the error");
}

bool is_trusted_library_file(const fs::path& path) {
  struct stat info {};
  // stat follows symbolic links, so it is the target file whose type, owner and mode are judged.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  bool trusted_owner = info.st_uid == ::geteuid() || info.st_uid == 0;
  // Mode 0755 has neither write bit, so the file passes; 0775 sets S_IWGRP and is refused.
  bool shared_write = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return trusted_owner && !shared_write;
}

std::optional<fs::path> program_folder() {
  std::error_code error;
  // /proc/self/exe links to the running executable; where it cannot be read, the error gives none.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return std::nullopt;
  return program.parent_path();
}

}  // namespace kerno::platform
