#include "player_ui/player_video.hpp"

#include <memory>
#include <vector>

#include "players/video_picture.hpp"

namespace kerno {
namespace {

// The paint jobs of the frame being rendered. A job must outlive the
// frame's rendering, which happens after the layout: jobs are dropped when
// the next frame adds its own.
struct FramePaints {
  int frame = -1;
  std::vector<std::unique_ptr<PicturePaint>> jobs;
};

FramePaints& frame_paints() {
  static FramePaints paints;
  return paints;
}

void paint_video(const ImDrawList*, const ImDrawCmd* command) {
  const auto* job = static_cast<const PicturePaint*>(command->UserCallbackData);
  const ImDrawData* data = ImGui::GetDrawData();
  if (job == nullptr || data == nullptr) return;
  // Clip rectangles are in the toolkit's points, from the display's origin.
  const ImVec2 origin = data->DisplayPos;
  const ImVec2 scale = data->FramebufferScale;
  PaintView view;
  view.clip = {command->ClipRect.x - origin.x, command->ClipRect.y - origin.y, command->ClipRect.z - origin.x,
               command->ClipRect.w - origin.y};
  view.pixels_per_point = scale.x;
  view.window_width = static_cast<int>(data->DisplaySize.x * scale.x);
  view.window_height = static_cast<int>(data->DisplaySize.y * scale.y);
  job->paint(view);
}

}  // namespace

void add_video(ImDrawList* painter, const VideoPicture* picture, ImVec2 min, ImVec2 max) {
  if (picture == nullptr || painter == nullptr || !(max.x > min.x) || !(max.y > min.y)) return;
  FramePaints& paints = frame_paints();
  if (paints.frame != ImGui::GetFrameCount()) {
    paints.frame = ImGui::GetFrameCount();
    paints.jobs.clear();
  }
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  paints.jobs.push_back(picture->paint_into({min.x - origin.x, min.y - origin.y, max.x - origin.x, max.y - origin.y}));
  painter->AddCallback(paint_video, paints.jobs.back().get());
  painter->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

}  // namespace kerno
