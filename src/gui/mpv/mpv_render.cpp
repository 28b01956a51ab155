// Drawing the video: libmpv renders into a framebuffer of ours, which is
// copied into the window inside the toolkit's paint callback.

#include <cmath>

#include "mpv/mpv_inner.hpp"
#include "util/test_report.hpp"

namespace kerno {

namespace {

// Rounds a point coordinate to whole pixels and clamps it to [low, high]. For example, 10.3 points
// at 2 pixels per point is 20.6, which rounds to 21; with high 20 it returns 20.
int edge_in_pixels(float points, float pixels_per_point, int low, int high) {
  double pixels = std::round(static_cast<double>(points) * pixels_per_point);
  if (!(pixels >= low)) return low;  // also NaN
  if (pixels > high) return high;
  return static_cast<int>(pixels);
}

template <class Function>
bool load_gl(void* (*proc_address)(const char*), const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(proc_address(name));
  return slot != nullptr;
}

// libmpv looks up GL functions through this with the context given in create_render_context, which
// is the MpvInner; that MpvInner must outlive the render context.
void* gl_proc_address_trampoline(void* context, const char* name) {
  auto* inner = static_cast<MpvInner*>(context);
  return inner->gl_proc_address(name);
}

void delete_framebuffer(const GlFunctions& gl, RenderState& render) {
  if (GLuint fbo = std::exchange(render.fbo, 0); fbo != 0) gl.DeleteFramebuffers(1, &fbo);
  if (GLuint texture = std::exchange(render.texture, 0); texture != 0) gl.DeleteTextures(1, &texture);
}

// False (and `failed`) when the driver gives no name.
bool make_framebuffer(const GlFunctions& gl, RenderState& render, int width, int height) {
  // The previous framebuffer and texture are freed first, so a resize replaces the GL names
  // instead of piling them up.
  delete_framebuffer(gl, render);
  GLuint texture = 0, fbo = 0;
  gl.GenTextures(1, &texture);
  gl.GenFramebuffers(1, &fbo);
  // Setting failed makes render_frame return early on every later paint instead of retrying each
  // frame.
  if (texture == 0 || fbo == 0) {
    render.failed = true;
    return false;
  }
  gl.BindTexture(GL_TEXTURE_2D, texture);
  // Storage only, with no pixel data: libmpv fills it when it renders into the framebuffer this
  // texture is attached to.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  render.texture = texture;
  render.fbo = fbo;
  render.width = width;
  render.height = height;
  return true;
}

void delete_kept(const GlFunctions& gl, RenderState& render) {
  if (GLuint fbo = std::exchange(render.kept_fbo, 0); fbo != 0) gl.DeleteFramebuffers(1, &fbo);
  if (GLuint texture = std::exchange(render.kept_texture, 0); texture != 0) gl.DeleteTextures(1, &texture);
}

// The framebuffer libmpv drew into becomes the kept picture; the next render
// makes a fresh one.
void keep_framebuffer(RenderState& render) {
  // Exchanging leaves fbo at 0, so render_frame's same-size test fails and make_framebuffer
  // creates a new target, while the kept names survive until delete_kept.
  render.kept_fbo = std::exchange(render.fbo, 0);
  render.kept_texture = std::exchange(render.texture, 0);
  render.kept_width = render.width;
  render.kept_height = render.height;
}

void blit_into_window(const GlFunctions& gl, GLuint fbo, int width, int height, GLint window_fbo,
                      const PixelRect& viewport, const PixelRect& clip) {
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_fbo));
  gl.Enable(GL_SCISSOR_TEST);
  // The scissor limits the copy to the clip rectangle, so a picture larger than the visible area
  // cannot paint over neighbouring widgets.
  gl.Scissor(clip.left, clip.bottom, clip.width, clip.height);
  // A kept picture meets a window resized since: scaled smoothly.
  const bool same_size = width == viewport.width && height == viewport.height;
  gl.BlitFramebuffer(0, 0, width, height, viewport.left, viewport.bottom, viewport.left + viewport.width,
                     viewport.bottom + viewport.height, GL_COLOR_BUFFER_BIT, same_size ? GL_NEAREST : GL_LINEAR);
}

}  // namespace

// Right and bottom are clamped no lower than left and top, so width and height are never negative.
// The returned bottom counts from the window's lower edge, as GL does. For example, in a
// 600-pixel-high window at 1 pixel per point, y from 100 to 300 gives bottom 600 - 300 = 300 and
// height 200.
PixelRect to_pixel_rect(const PointRect& rect, float pixels_per_point, int window_width, int window_height) {
  int left = edge_in_pixels(rect.min_x, pixels_per_point, 0, window_width);
  int top = edge_in_pixels(rect.min_y, pixels_per_point, 0, window_height);
  int right = edge_in_pixels(rect.max_x, pixels_per_point, left, window_width);
  int bottom = edge_in_pixels(rect.max_y, pixels_per_point, top, window_height);
  return {.left = left, .bottom = window_height - bottom, .width = right - left, .height = bottom - top};
}

// The && chain stops at the first name the loader cannot supply and returns false. Functions
// loaded before it stay set.
bool GlFunctions::load(void* (*proc_address)(const char*)) {
  return load_gl(proc_address, "glGetIntegerv", GetIntegerv) && load_gl(proc_address, "glGenTextures", GenTextures) &&
         load_gl(proc_address, "glDeleteTextures", DeleteTextures) &&
         load_gl(proc_address, "glBindTexture", BindTexture) &&
         load_gl(proc_address, "glActiveTexture", ActiveTexture) &&
         load_gl(proc_address, "glTexImage2D", TexImage2D) &&
         load_gl(proc_address, "glTexParameteri", TexParameteri) &&
         load_gl(proc_address, "glGenFramebuffers", GenFramebuffers) &&
         load_gl(proc_address, "glDeleteFramebuffers", DeleteFramebuffers) &&
         load_gl(proc_address, "glBindFramebuffer", BindFramebuffer) &&
         load_gl(proc_address, "glFramebufferTexture2D", FramebufferTexture2D) &&
         load_gl(proc_address, "glEnable", Enable) && load_gl(proc_address, "glScissor", Scissor) &&
         load_gl(proc_address, "glBlitFramebuffer", BlitFramebuffer);
}

// Runs with the window's GL context current and after repaint_ctx is set, because the update
// callback receives that pointer. On refusal it returns false and leaves render_context null.
bool create_render_context(MpvInner& inner) {
  mpv_opengl_init_params gl_init{
      .get_proc_address = gl_proc_address_trampoline,
      .get_proc_address_ctx = &inner,
  };
  char api_type[] = MPV_RENDER_API_TYPE_OPENGL;
  mpv_render_param parameters[] = {
      {MPV_RENDER_PARAM_API_TYPE, api_type},
      {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl_init},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context* context = nullptr;
  if (inner.api.render_context_create(&context, inner.handle, parameters) < 0 || context == nullptr) return false;
  inner.api.render_context_set_update_callback(context, request_repaint_callback, inner.repaint_ctx);
  inner.render.render_context = context;
  return true;
}

MpvPaint Mpv::paint_callback(const PointRect& rect) const { return MpvPaint(*this, rect); }

void Mpv::render_frame(const PointRect& rect, const PaintView& view) const {
  PixelRect viewport = to_pixel_rect(rect, view.pixels_per_point, view.window_width, view.window_height);
  if (viewport.width < 1 || viewport.height < 1) return;

  // The render state is shared with shutdown, which takes the same mutex before freeing the render
  // context and framebuffers.
  std::lock_guard guard(inner_->render_mutex);
  RenderState& render = inner_->render;
  if (render.failed || render.render_context == nullptr) return;
  const GlFunctions& gl = inner_->gl;
  const MpvApi& api = inner_->api;

  // The toolkit's bindings are saved so they can be restored at the end; the draw binding is also
  // the window framebuffer the picture is copied into.
  GLint draw_binding = 0, read_binding = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_binding);
  gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_binding);

  // While a picture is to be kept, the framebuffer drawn last is moved aside once, before anything
  // new is drawn over it.
  if (render.keep_picture && render.kept_fbo == 0 && render.fbo != 0) keep_framebuffer(render);

  const bool same_size = viewport.width == render.width && viewport.height == render.height && render.fbo != 0;
  if (!same_size && !make_framebuffer(gl, render, viewport.width, viewport.height)) return;

  // Drawn only when libmpv has a picture for it, or into a new framebuffer:
  // once a stream ends libmpv would draw black, and its last picture must stay.
  bool draw = !same_size;
  // Polled on every paint. The frame flag means libmpv has a new frame, and only those are counted
  // in frames.
  const bool new_picture = (api.render_context_update(render.render_context) & MPV_RENDER_UPDATE_FRAME) != 0;
  if (new_picture) {
    inner_->frames.fetch_add(1);
    draw = true;
  }
  if (draw) {
    mpv_opengl_fbo target{.fbo = static_cast<int>(render.fbo), .w = render.width, .h = render.height,
                          .internal_format = 0};
    int flip_y = 1;
    // Zero means the render does not wait for the frame's display time, so the toolkit's paint
    // callback is not held up.
    int block_for_target_time = 0;
    mpv_render_param parameters[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip_y},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block_for_target_time},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    api.render_context_render(render.render_context, parameters);
    // libmpv leaves its own texture units bound; the toolkit draws on unit 0.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
  }

  // The first new frame after a picture was marked due ends both keeping and hiding. The kept
  // framebuffer is freed just below.
  if (new_picture && render.picture_due) {
    render.picture_due = false;
    render.keep_picture = false;
    render.hide_picture = false;
  }
  if (!render.keep_picture && render.kept_fbo != 0) delete_kept(gl, render);

  const PixelRect clip = to_pixel_rect(view.clip, view.pixels_per_point, view.window_width, view.window_height);
  // While the picture is hidden, the kept framebuffer is shown if there is one; otherwise nothing
  // is drawn.
  if (!render.hide_picture) {
    {
      // When the picture was finished: a slow render must not make a video
      // that is on screen count as hidden.
      std::lock_guard paint_guard(inner_->last_paint_mutex);
      inner_->last_paint = std::chrono::steady_clock::now();
    }
    blit_into_window(gl, render.fbo, render.width, render.height, draw_binding, viewport, clip);
  } else if (render.keep_picture && render.kept_fbo != 0) {
    blit_into_window(gl, render.kept_fbo, render.kept_width, render.kept_height, draw_binding, viewport, clip);
  }
  // Restoring both bindings leaves the toolkit's GL state as it found it for the rest of its
  // drawing.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_binding));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_binding));
}

// Each resource is exchanged for null or zero, so a repeated call frees nothing twice. Setting
// failed stops every later render_frame.
void Mpv::shutdown(bool gl_context_current) {
  std::lock_guard guard(inner_->render_mutex);
  RenderState& render = inner_->render;
  if (mpv_render_context* context = std::exchange(render.render_context, nullptr)) {
    inner_->api.render_context_free(context);
    test_report::mark("mpv-video-ended");
  }
  // GL names can only be deleted with the context current, and only if the GL functions were ever
  // loaded; otherwise they are left alone.
  if (gl_context_current && inner_->gl.DeleteFramebuffers != nullptr) {
    delete_framebuffer(inner_->gl, render);
    delete_kept(inner_->gl, render);
  }
  if (inner_->handle != nullptr) inner_->api.terminate_destroy(std::exchange(inner_->handle, nullptr));
  render.failed = true;
}

}  // namespace kerno
