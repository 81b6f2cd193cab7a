// The media table: probing a file into a record, importing it once, and the
// two undo actions that take a record out and put it back.

#include <algorithm>
#include <memory>
#include <utility>

#include "action/project/project_commands.hpp"
#include "paths.hpp"
#include "velmora/core/log.hpp"
#include "velmora/engine/renderer_iface.hpp"

namespace velmora::engine {

namespace {

constexpr const char* kImportTarget = "velmora_engine::import";

// How long a still image plays when placed: five seconds at 1000/1.
constexpr core::Rational kStillRate{1000, 1};
constexpr std::int64_t kStillTicks = 5000;

}  // namespace

std::expected<models::MediaSource, EngineError> import_media(EditContext& context, const std::filesystem::path& path) {
  if (context.renderer == nullptr) {
    return std::unexpected(EngineError(models::RenderError::unsupported("no renderer was supplied")));
  }
  auto probed = context.renderer->probe(path);
  if (!probed) return std::unexpected(EngineError(std::move(probed.error())));
  auto id = models::MediaId::next();
  if (!id) return std::unexpected(EngineError(std::move(id.error())));

  models::MediaSource source;
  source.id = *id;
  source.path = path.string();
  source.width = probed->width;
  source.height = probed->height;
  if (probed->is_image) {
    source.frame_rate = kStillRate;
    source.duration = core::RationalTime{kStillTicks, kStillRate};
    source.has_audio = false;
    source.is_image = true;
  } else {
    source.frame_rate = probed->frame_rate;
    source.duration = core::RationalTime{std::max<std::int64_t>(probed->duration, 0), probed->frame_rate};
    source.has_audio = probed->has_audio;
    source.is_image = false;
  }
  VELMORA_LOG_DEBUG(kImportTarget, "probed media",
                    {{"path", path},
                     {"width", probed->width},
                     {"height", probed->height},
                     {"frames", probed->duration},
                     {"has_audio", probed->has_audio}});
  return source;
}

namespace media_import {

std::expected<Imported, EngineError> execute(EditContext& context, const std::filesystem::path& path) {
  if (auto existing = context.project.find_media_by_path(path.native())) return Imported{*existing, nullptr};
  auto canonical = project_detail::canonical_path(path);
  if (!canonical) return std::unexpected(std::move(canonical.error()));
  auto source = import_media(context, *canonical);
  if (!source) return std::unexpected(std::move(source.error()));
  const models::MediaId media = context.project.add_media(std::move(*source));
  return Imported{media, std::make_unique<RemoveMediaAction>(media)};
}

}  // namespace media_import

ActionResult RemoveMediaAction::apply(EditContext& context) {
  auto removed = context.project.remove_media(media_);
  if (!removed) return std::unexpected(EngineError(std::move(removed.error())));
  return std::make_unique<InsertMediaAction>(std::move(*removed));
}

ActionResult InsertMediaAction::apply(EditContext& context) {
  const models::MediaId media = context.project.add_media(std::move(source_));
  return std::make_unique<RemoveMediaAction>(media);
}

}  // namespace velmora::engine
