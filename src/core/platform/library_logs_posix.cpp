#include "platform/library_logs.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace kerno::platform {

namespace {

// ALSA's error handler: printf-like, its messages dropped.
void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

}  // namespace

void quiet_library_logs_before_threads() {
  // PipeWire reads its log level from here when a client starts; a level the user set stays.
  ::setenv("PIPEWIRE_DEBUG", "0", 0);
}

void quiet_sound_library() {
  // Kept loaded for the process: libmpv holds it from its start on anyway.
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  auto set_handler = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(&drop_alsa_message);
}

}  // namespace kerno::platform
