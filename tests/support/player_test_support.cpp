/*
 * Test helpers built on the POSIX filesystem and dynamic loader. They give a private temporary
 * folder that is removed with its object, copy a stub library into place with fixed permissions,
 * and ask the loader about a library that is already loaded, without loading it. They also write
 * executable shell scripts.
 */
#include "support/player_test_support.hpp"

#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace kerno::testing {
namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "kerno-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string itself and creates the folder readable only by
  // its owner.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

void place_stub_library(const fs::path& stub, const fs::path& target) {
  fs::create_directories(target.parent_path());
  fs::copy_file(stub, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

bool library_is_loaded(const fs::path& path) {
  // With RTLD_NOLOAD, dlopen returns a handle only when the library is already loaded, so this
  // check never loads it.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);  // balances the reference RTLD_NOLOAD took
  return true;
}

void* loaded_library_symbol(const fs::path& path, const char* name) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) throw std::runtime_error("library not loaded: " + path.string());
  void* symbol = ::dlsym(handle, name);
  ::dlclose(handle);  // the library stays loaded: the test's player holds it
  if (symbol == nullptr) throw std::runtime_error(std::string("no symbol ") + name);
  return symbol;
}

void write_script(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed before the permissions change.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

}  // namespace kerno::testing
