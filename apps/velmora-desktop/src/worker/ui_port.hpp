#pragma once
// The worker's only way out to the UI: plain-data posts that the UI side
// applies on its own thread, in posting order. A post fails (with the event
// loop's error text) when no event loop runs; the data is then dropped.
// Implementations are called from the preview worker and export threads.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/project.hpp"

namespace velmora::worker {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
// The worker's monotonic clock; tests hand in a manual one.
using NowFn = std::function<Instant()>;

// RGBA8 pixels shared between the frame cache, the UI image and the sink that
// rendered them; never written once shared.
using PixelBytes = std::vector<std::uint8_t>;
struct PreviewFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const PixelBytes> pixels;

  [[nodiscard]] std::uint64_t byte_size() const { return std::uint64_t{width} * height * 4; }
};

// An owned image made into a UI image (its bytes move, nothing is copied).
PreviewFrame ui_image_from_rgba(core::RgbaImage image);

// Everything the UI's project records are rebuilt from.
struct Projection {
  models::Project project;
  std::map<models::ClipId, std::pair<std::int32_t, std::int32_t>> generator_sizes;
  std::set<models::MediaId> missing_media;
  bool can_undo = false;
  bool can_redo = false;
  bool project_dirty = false;
  bool has_project_file = false;
  std::string file_stem;
  std::string project_file_path;
};

// A frame split for a transform gesture.
struct GestureImages {
  PreviewFrame background;
  PreviewFrame sprite;
  std::optional<PreviewFrame> foreground;  // absent: gesture_has_foreground false
};

// The export dialog's job state (ExportBackend).
struct ExportState {
  std::string status_text;
  std::uint64_t frames_done = 0;
  std::uint64_t frames_total = 0;
  bool running = false;
  bool done = false;  // finished successfully
  bool failed = false;
  friend bool operator==(const ExportState&, const ExportState&) = default;
};

using PostResult = std::expected<void, std::string>;

class UiPort {
 public:
  virtual ~UiPort() = default;
  // EditorStore: project, missing_media_count, can_undo, can_redo,
  // projection_epoch (+1, saturating), project_dirty, has_project_file,
  // project_name, project_file_path.
  virtual PostResult post_projection(Projection projection) = 0;
  // EditorStore.session_epoch += 1.
  virtual PostResult post_session_epoch() = 0;
  // EditorStore.session_error.
  virtual PostResult post_session_error(std::string text) = 0;
  // PreviewStore.frame.
  virtual PostResult post_preview_frame(PreviewFrame frame) = 0;
  // PreviewStore gesture images, then gesture_layers_ready := true.
  virtual PostResult post_gesture_frames(GestureImages images) = 0;
  // PreviewStore.gesture_layers_ready := false.
  virtual PostResult post_gesture_ready_cleared() = 0;
  // One task: gesture_layers_ready := false when `was_sprite`, then frame.
  virtual PostResult post_exit_frame(PreviewFrame frame, bool was_sprite) = 0;
  // ExportBackend: running, frames_done, frames_total, progress, done, failed,
  // status_text (counters clamped to the UI's int range).
  virtual PostResult post_export_state(ExportState state) = 0;
  // EditorStore.keyframe_commit_epoch := next_keyframe_commit_epoch(it).
  virtual PostResult post_keyframe_commit_epoch() = 0;
};

// The keyframe commit epoch one up; the largest i32 goes to the smallest.
std::int32_t next_keyframe_commit_epoch(std::int32_t epoch);

// ExportBackend.progress for a state: done / total, at most 1, 0 without a total.
float export_progress(const ExportState& state);
// A counter as the UI's signed 32-bit int shows it.
std::int32_t clamp_ui_count(std::uint64_t value);

}  // namespace velmora::worker
