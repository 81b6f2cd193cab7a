// Saving, opening and loading the project file, and relinking a media record.

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "action/project/project_commands.hpp"
#include "paths.hpp"
#include "velmora/models/project_file.hpp"

namespace velmora::engine {

namespace {

// The first record, by media id, whose file the file system cannot describe
// (links followed). Going by id names the same file on every attempt.
const models::MediaSource* first_missing_media(const models::Project& project) {
  std::vector<const models::MediaSource*> records;
  records.reserve(project.media.size());
  for (const auto& [id, source] : project.media) records.push_back(&source);
  std::sort(records.begin(), records.end(),
            [](const models::MediaSource* a, const models::MediaSource* b) { return a->id < b->id; });
  for (const models::MediaSource* source : records) {
    std::error_code ec;
    (void)std::filesystem::status(std::filesystem::path(source->path), ec);
    if (ec) return source;
  }
  return nullptr;
}

}  // namespace

std::expected<void, EngineError> save_session(EditContext& context, const std::filesystem::path& path) {
  if (auto saved = models::project_file::save_to_file(context.project, path); !saved) {
    return std::unexpected(EngineError(std::move(saved.error())));
  }
  context.project_path = path;
  return {};
}

std::expected<void, EngineError> load_session(EditContext& context, const std::filesystem::path& path,
                                              bool check_media) {
  auto loaded = models::project_file::load_from_file(path);
  if (!loaded) return std::unexpected(EngineError(std::move(loaded.error())));
  if (check_media) {
    if (const models::MediaSource* missing = first_missing_media(*loaded)) {
      return std::unexpected(EngineError::media_not_found(missing->path));
    }
  }
  context.project = std::move(*loaded);
  context.project_path = path;
  context.history.clear();
  return {};
}

namespace relink {

std::expected<void, EngineError> execute(EditContext& context, models::MediaId media,
                                         const std::filesystem::path& path) {
  if (context.project.media_source(media) == nullptr) {
    return std::unexpected(EngineError(models::ModelError(models::model_error::UnknownMedia{media})));
  }
  auto canonical = project_detail::canonical_path(path);
  if (!canonical) return std::unexpected(std::move(canonical.error()));
  auto probed = import_media(context, *canonical);
  if (!probed) return std::unexpected(std::move(probed.error()));
  // The record keeps its own id; the one drawn for the probe is not used.
  models::MediaSource* record = context.project.media_source_mut(media);
  probed->id = record->id;
  *record = std::move(*probed);
  return {};
}

}  // namespace relink

}  // namespace velmora::engine
