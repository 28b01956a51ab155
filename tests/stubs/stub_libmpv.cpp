// A stand-in for libmpv, built in several flavours by the test tree. It
// records what the program hands it and replays events the test queues.
// Flavours: STUB_NULL_CREATE (mpv_create gives NULL), STUB_FAILING_INITIALIZE
// (mpv_initialize gives an error), STUB_WITHOUT_RENDER_UPDATE (one entry
// point missing), STUB_FAILING_RENDER_CONTEXT (no video on this driver),
// STUB_WITHOUT_SOUND_OUTPUT (no sound output opens).

#include <mpv/client.h>
#include <mpv/render.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& journal() {
  static std::string text;
  return text;
}

void note(const std::string& line) { journal() += line + "\n"; }

struct QueuedEnd {
  mpv_event event{};
  mpv_event_end_file end{};
  mpv_event_start_file start{};
};

std::deque<QueuedEnd>& queue() {
  static std::deque<QueuedEnd> events;
  return events;
}

QueuedEnd current;
int64_t playlist_entry_id = 0;
#ifdef STUB_WITHOUT_SOUND_OUTPUT
constexpr bool sound_output_fails = true;
#else
constexpr bool sound_output_fails = false;
#endif
int handle_storage;
int render_storage;

}  // namespace

// Test hooks.
STUB_EXPORT const char* stub_journal() { return journal().c_str(); }
STUB_EXPORT void stub_queue_event(int id, int reason, int error, int64_t entry_id) {
  QueuedEnd item;
  item.event.event_id = static_cast<mpv_event_id>(id);
  item.end.reason = static_cast<mpv_end_file_reason>(reason);
  item.end.error = error;
  item.end.playlist_entry_id = entry_id;
  item.start.playlist_entry_id = entry_id;
  queue().push_back(item);
}
STUB_EXPORT void stub_queue_redirect(int64_t entry_id, int64_t insert_id, int entries) {
  stub_queue_event(MPV_EVENT_END_FILE, MPV_END_FILE_REASON_REDIRECT, 0, entry_id);
  queue().back().end.playlist_insert_id = insert_id;
  queue().back().end.playlist_insert_num_entries = entries;
}
STUB_EXPORT void stub_set_playlist_entry_id(int64_t id) { playlist_entry_id = id; }

STUB_EXPORT mpv_handle* mpv_create() {
  note("create");
#ifdef STUB_NULL_CREATE
  return nullptr;
#else
  return reinterpret_cast<mpv_handle*>(&handle_storage);
#endif
}

STUB_EXPORT int mpv_initialize(mpv_handle*) {
  note("initialize");
#ifdef STUB_FAILING_INITIALIZE
  return MPV_ERROR_INVALID_PARAMETER;
#else
  return 0;
#endif
}

STUB_EXPORT int mpv_set_option_string(mpv_handle*, const char* name, const char* data) {
  note(std::string("option ") + name + "=" + data);
  return 0;
}

STUB_EXPORT int mpv_set_property_string(mpv_handle*, const char* name, const char* data) {
  note(std::string("property ") + name + "=" + data);
  return 0;
}

STUB_EXPORT int mpv_command(mpv_handle*, const char** args) {
  std::string line = "command";
  for (const char** word = args; *word != nullptr; ++word) line += std::string(" [") + *word + "]";
  note(line);
  // The player's look at the sound output at start ends as a real one would.
  if (args[0] != nullptr && args[1] != nullptr && std::string(args[0]) == "loadfile" &&
      std::string(args[1]).starts_with("av://lavfi:")) {
    stub_queue_event(MPV_EVENT_END_FILE, sound_output_fails ? MPV_END_FILE_REASON_ERROR : MPV_END_FILE_REASON_EOF,
                     sound_output_fails ? MPV_ERROR_AO_INIT_FAILED : 0, 0);
  }
  return 0;
}

STUB_EXPORT int mpv_command_async(mpv_handle*, uint64_t id, const char** args) {
  std::string line = "command_async " + std::to_string(id);
  for (const char** word = args; *word != nullptr; ++word) line += std::string(" [") + *word + "]";
  note(line);
  return 0;
}

STUB_EXPORT int mpv_get_property(mpv_handle*, const char* name, mpv_format format, void* data) {
  std::string key = name;
  if (key == "playlist/0/id" && format == MPV_FORMAT_INT64 && playlist_entry_id != 0) {
    *static_cast<int64_t*>(data) = playlist_entry_id;
    return 0;
  }
  if (key == "volume" && format == MPV_FORMAT_DOUBLE) {
    *static_cast<double*>(data) = 87.0;
    return 0;
  }
  if (key == "pause" && format == MPV_FORMAT_FLAG) {
    *static_cast<int*>(data) = 1;
    return 0;
  }
  return MPV_ERROR_PROPERTY_UNAVAILABLE;
}

STUB_EXPORT char* mpv_get_property_string(mpv_handle*, const char* name) {
  if (std::string(name) != "media-title") return nullptr;
  return strdup("Caf\xC3\xA9 \xFF News");
}

STUB_EXPORT void mpv_free(void* data) {
  note("free");
  std::free(data);
}

STUB_EXPORT mpv_event* mpv_wait_event(mpv_handle*, double) {
  if (queue().empty()) {
    current = QueuedEnd{};
    current.event.event_id = MPV_EVENT_NONE;
  } else {
    current = queue().front();
    queue().pop_front();
  }
  current.event.data = current.event.event_id == MPV_EVENT_END_FILE     ? static_cast<void*>(&current.end)
                       : current.event.event_id == MPV_EVENT_START_FILE ? static_cast<void*>(&current.start)
                                                                        : nullptr;
  return &current.event;
}

STUB_EXPORT void mpv_set_wakeup_callback(mpv_handle*, void (*)(void*), void* data) {
  note(data != nullptr ? "wakeup callback" : "wakeup callback without data");
}

STUB_EXPORT const char* mpv_error_string(int error) {
  static char text[64];
  std::snprintf(text, sizeof text, "stub error %d", error);
  return text;
}

STUB_EXPORT void mpv_terminate_destroy(mpv_handle*) { note("terminate_destroy"); }

STUB_EXPORT int mpv_render_context_create(mpv_render_context** context, mpv_handle*, mpv_render_param*) {
  note("render_context_create");
#ifdef STUB_FAILING_RENDER_CONTEXT
  return MPV_ERROR_UNSUPPORTED;
#endif
  *context = reinterpret_cast<mpv_render_context*>(&render_storage);
  return 0;
}

STUB_EXPORT void mpv_render_context_set_update_callback(mpv_render_context*, mpv_render_update_fn, void*) {
  note("render update callback");
}

STUB_EXPORT int mpv_render_context_render(mpv_render_context*, mpv_render_param*) {
  note("render");
  return 0;
}

STUB_EXPORT void mpv_render_context_free(mpv_render_context*) { note("render_context_free"); }

#ifndef STUB_WITHOUT_RENDER_UPDATE
STUB_EXPORT uint64_t mpv_render_context_update(mpv_render_context*) {
  note("render update");
  return MPV_RENDER_UPDATE_FRAME;
}
#endif
