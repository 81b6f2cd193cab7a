#include "worker/ui_port.hpp"

#include <algorithm>
#include <limits>

namespace velmora::worker {

PreviewFrame ui_image_from_rgba(core::RgbaImage image) {
  PreviewFrame frame;
  frame.width = image.width;
  frame.height = image.height;
  frame.pixels = std::make_shared<const PixelBytes>(std::move(image.pixels));
  return frame;
}

float export_progress(const ExportState& state) {
  if (state.frames_total == 0) return 0.0F;
  const double ratio = static_cast<double>(state.frames_done) / static_cast<double>(state.frames_total);
  return static_cast<float>(std::min(ratio, 1.0));
}

std::int32_t clamp_ui_count(std::uint64_t value) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t next_keyframe_commit_epoch(std::int32_t epoch) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(epoch) + 1U);
}

}  // namespace velmora::worker
