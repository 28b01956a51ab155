#pragma once
// The player record behind `Mpv`; only the binding's own sources see it.

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include "mpv/mpv.hpp"
#include "platform/dynamic_library.hpp"

namespace kerno {

struct MpvApi {
  decltype(&mpv_create) create = nullptr;
  decltype(&mpv_initialize) initialize = nullptr;
  decltype(&mpv_set_option_string) set_option_string = nullptr;
  decltype(&mpv_set_property_string) set_property_string = nullptr;
  decltype(&mpv_command) command = nullptr;
  decltype(&mpv_command_async) command_async = nullptr;
  decltype(&mpv_get_property) get_property = nullptr;
  decltype(&mpv_get_property_string) get_property_string = nullptr;
  decltype(&mpv_free) free = nullptr;
  decltype(&mpv_wait_event) wait_event = nullptr;
  decltype(&mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
  decltype(&mpv_error_string) error_string = nullptr;
  decltype(&mpv_terminate_destroy) terminate_destroy = nullptr;
  decltype(&mpv_render_context_create) render_context_create = nullptr;
  decltype(&mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
  decltype(&mpv_render_context_render) render_context_render = nullptr;
  decltype(&mpv_render_context_free) render_context_free = nullptr;
  decltype(&mpv_render_context_update) render_context_update = nullptr;
};

struct GlFunctions {
  void(APIENTRY* GetIntegerv)(GLenum, GLint*) = nullptr;
  void(APIENTRY* GenTextures)(GLsizei, GLuint*) = nullptr;
  void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*) = nullptr;
  void(APIENTRY* BindTexture)(GLenum, GLuint) = nullptr;
  void(APIENTRY* ActiveTexture)(GLenum) = nullptr;
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint) = nullptr;
  void(APIENTRY* GenFramebuffers)(GLsizei, GLuint*) = nullptr;
  void(APIENTRY* DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
  void(APIENTRY* BindFramebuffer)(GLenum, GLuint) = nullptr;
  void(APIENTRY* FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  void(APIENTRY* Enable)(GLenum) = nullptr;
  void(APIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void(APIENTRY* BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;

  bool load(void* (*proc_address)(const char*));
};

// The state of the video path, behind `MpvInner::render_mutex`.
struct RenderState {
  mpv_render_context* render_context = nullptr;
  int width = 0;
  int height = 0;
  GLuint fbo = 0;
  GLuint texture = 0;
  bool failed = false;
  // From a load until the new file's first picture the window shows black, not
  // the file before (a new channel would look frozen); libmpv still renders.
  bool hide_picture = false;
  // Meanwhile the last picture shown stays instead (a reconnection, and the
  // pause after a stream ended before it): libmpv renders into a fresh
  // framebuffer and the window shows `kept`, freed once it is no longer wanted.
  bool keep_picture = false;
  // The new file has started playing: the next picture libmpv draws ends the
  // kept one (libmpv may draw black before it, and the event comes first).
  bool picture_due = false;
  GLuint kept_fbo = 0;
  GLuint kept_texture = 0;
  int kept_width = 0;
  int kept_height = 0;
};

// The user data of libmpv's wakeup and render-update callbacks. libmpv may
// call them until its core is destroyed, so these are never freed.
struct RepaintContext {
  std::function<void()> wake;
};

struct MpvInner {
  MpvApi api;
  platform::DynamicLibrary module;
  mpv_handle* handle = nullptr;
  std::mutex render_mutex;  // taken before last_paint_mutex, never after
  RenderState render;
  RepaintContext* repaint_ctx = nullptr;
  std::atomic<uint64_t> frames{0};
  std::mutex last_paint_mutex;
  std::optional<std::chrono::steady_clock::time_point> last_paint;
  GlFunctions gl;
  void* (*gl_proc_address)(const char*) = nullptr;
  // The entries that stand for the latest load: the loaded one, or those of the
  // list it turned out to be (an M3U or HLS list), which play in turn. An end
  // of any other entry belongs to an earlier file. Zero while unknown.
  int64_t loaded_entry_id = 0;
  int64_t loaded_entry_last = 0;
  // One of them has started: its next playback restart is its first picture.
  bool loaded_entry_started = false;
  bool is_loaded_entry(int64_t id) const { return id >= loaded_entry_id && id <= loaded_entry_last; }
  // The start found no sound output: the first poll tells it.
  bool sound_failure_pending = false;
};

// The callback libmpv calls from its threads: only wakes the window.
void request_repaint_callback(void* data);

bool create_render_context(MpvInner& inner);

}  // namespace kerno
