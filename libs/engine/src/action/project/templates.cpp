// Saving the open project as a template, and building a new project from one.

#include <utility>
#include <vector>

#include "action/project/project_commands.hpp"
#include "paths.hpp"

namespace velmora::engine {

namespace save_template {

std::expected<void, EngineError> execute(EditContext& context, const std::filesystem::path& path,
                                         models::TemplateMeta meta) {
  auto made = models::Template::from_project(context.project, std::move(meta));
  if (!made) return std::unexpected(EngineError(std::move(made.error())));
  if (auto saved = made->save_to_file(path); !saved) return std::unexpected(EngineError(std::move(saved.error())));
  return {};
}

}  // namespace save_template

namespace apply_template {

std::expected<void, EngineError> execute(EditContext& context, const std::filesystem::path& path,
                                         std::span<const commands::TemplatePick> picks) {
  auto loaded = models::Template::load_from_file(path);
  if (!loaded) return std::unexpected(EngineError(std::move(loaded.error())));

  std::vector<models::Pick> filled;
  filled.reserve(picks.size());
  for (const commands::TemplatePick& pick : picks) {
    auto canonical = project_detail::canonical_path(pick.path);
    if (!canonical) return std::unexpected(std::move(canonical.error()));
    auto media = import_media(context, *canonical);
    if (!media) return std::unexpected(std::move(media.error()));
    filled.push_back(models::Pick{pick.source_in, std::move(*media)});
  }

  auto project = loaded->apply(filled);
  if (!project) return std::unexpected(EngineError(std::move(project.error())));
  context.project = std::move(*project);
  context.project_path.reset();
  context.history.clear();
  return {};
}

}  // namespace apply_template

}  // namespace velmora::engine
