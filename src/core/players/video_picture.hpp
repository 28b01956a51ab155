#pragma once
// Drawing sees the player only through this: it can't command it, nor needs to know which library plays.

#include <memory>

namespace kerno {

// A rectangle in the toolkit's logical points, y growing downwards.
struct PointRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

struct PaintView {
  PointRect clip;                // the current clip rectangle, in points
  float pixels_per_point = 1.0f;
  int window_width = 0;          // framebuffer size in pixels
  int window_height = 0;
};

// Runs when the frame is rendered, the window's OpenGL context current.
class PicturePaint {
 public:
  virtual ~PicturePaint() = default;
  virtual void paint(const PaintView& view) const = 0;
};

class VideoPicture {
 public:
  virtual ~VideoPicture() = default;
  // `rect` in points from the window's origin; the paint must live until the frame is rendered.
  virtual std::unique_ptr<PicturePaint> paint_into(const PointRect& rect) const = 0;
};

}  // namespace kerno
