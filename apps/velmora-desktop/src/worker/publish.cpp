#include "worker/publish.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "velmora/core/log.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kPublishTarget = "velmora_desktop::preview_worker::publish";

std::int32_t to_i32(std::uint32_t v) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(v, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

bool media_file_missing(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return ec || !std::filesystem::exists(st);
}

std::map<models::ClipId, std::pair<std::int32_t, std::int32_t>> generator_content_sizes(engine::Engine& engine,
                                                                                        GeneratorSizeCache& cache) {
  std::map<models::ClipId, std::pair<std::int32_t, std::int32_t>> sizes;
  std::unordered_map<models::ClipId, GeneratorSizeCache::Entry> next;
  const models::Project& project = engine.project();
  const models::CanvasSettings canvas = project.timeline.canvas;
  const core::Rational rate = project.timeline.frame_rate;
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    for (const auto& [id, clip] : track.clips) {
      const models::Generator* generator = clip.content.generator();
      if (generator == nullptr) continue;
      GeneratorSizeCache::Entry entry;
      auto old = cache.entries.find(id);
      if (old != cache.entries.end() && old->second.canvas == canvas && old->second.rate == rate &&
          old->second.generator == *generator) {
        entry = std::move(old->second);
      } else {
        entry = GeneratorSizeCache::Entry{*generator, canvas, rate, engine.generator_content_size(*generator, 0)};
      }
      if (entry.size) sizes.emplace(id, std::pair{to_i32(entry.size->width), to_i32(entry.size->height)});
      next.emplace(id, std::move(entry));
    }
  }
  cache.entries = std::move(next);
  return sizes;
}

void publish_projection(engine::Engine& engine, UiSink& ui) {
  Projection p;
  p.generator_sizes = generator_content_sizes(engine, ui.generator_sizes);
  const models::Project& project = engine.project();
  for (const auto& [id, media] : project.media_iter()) {
    if (media_file_missing(media.path)) p.missing_media.insert(id);
  }
  p.project = project;
  // The mixer gets its own copy; without a mixer there is nothing to copy for.
  if (ui.audio.connected()) ui.audio.publish_snapshot(p.project);
  p.can_undo = engine.history().can_undo();
  p.can_redo = engine.history().can_redo();
  p.project_dirty = engine.has_unsaved_changes();
  const auto& bound = engine.project_path();
  p.has_project_file = bound.has_value();
  if (bound) {
    p.file_stem = bound->stem().string();
    p.project_file_path = bound->string();
  }
  if (!ui.ui) return;
  auto posted = ui.ui->post_projection(std::move(p));
  if (!posted)
    core::log::error(kPublishTarget, fmt::format("failed to publish project projection to UI: {}", posted.error()));
}

void bump_session_epoch(UiSink& ui) {
  if (!ui.ui) return;
  auto posted = ui.ui->post_session_epoch();
  if (!posted) core::log::error(kPublishTarget, fmt::format("failed to bump session epoch: {}", posted.error()));
}

void publish_session_error(UiSink& ui, std::string text) {
  if (!ui.ui) return;
  auto posted = ui.ui->post_session_error(std::move(text));
  if (!posted) core::log::error(kPublishTarget, fmt::format("failed to publish session error: {}", posted.error()));
}

}  // namespace velmora::worker
