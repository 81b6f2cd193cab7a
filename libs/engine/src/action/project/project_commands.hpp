#pragma once
// Commands on the project as a whole and on its media table: importing and
// removing media, saving, opening and loading the project file, relinking a
// media record to another file, and saving or applying a template. Only the
// media-table edits are undoable; a project replacement empties the history.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "velmora/commands/command.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/template.hpp"

namespace velmora::engine {

// Takes a media record out of the table; refused while a clip plays it.
class RemoveMediaAction final : public EditAction {
 public:
  explicit RemoveMediaAction(models::MediaId media) : media_(media) {}
  // The inverse puts the removed record back.
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] models::MediaId media() const { return media_; }

 private:
  models::MediaId media_;
};

// Puts a media record back under its own id. Never fails.
class InsertMediaAction final : public EditAction {
 public:
  explicit InsertMediaAction(models::MediaSource source) : source_(std::move(source)) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] const models::MediaSource& source() const { return source_; }

 private:
  models::MediaSource source_;
};

// Probes a file (through the context's renderer, or the platform's probe when
// the context has none) and describes it as a media record under a fresh id.
// A still image plays for five seconds at 1000/1.
std::expected<models::MediaSource, EngineError> import_media(EditContext& context, const std::filesystem::path& path);

namespace media_import {
struct Imported {
  models::MediaId media;
  ActionPtr inverse;  // null when an existing record was reused
};
// The record already naming this file, or a new one for the file's
// canonical path.
std::expected<Imported, EngineError> execute(EditContext& context, const std::filesystem::path& path);
}  // namespace media_import

// Writes the project to `path` (replacing the file atomically) and binds the
// engine to it.
std::expected<void, EngineError> save_session(EditContext& context, const std::filesystem::path& path);

// Reads a project file and makes it the open project, bound to `path`, with
// an empty history. With `check_media` every media file must exist, else the
// open is refused (the missing file with the lowest media id is named) and
// the engine keeps what it had.
std::expected<void, EngineError> load_session(EditContext& context, const std::filesystem::path& path,
                                              bool check_media);

namespace relink {
// Points the record at another file, probed afresh; it keeps its id and the
// clips playing it are left as they are. Not undoable.
std::expected<void, EngineError> execute(EditContext& context, models::MediaId media,
                                         const std::filesystem::path& path);
}  // namespace relink

namespace save_template {
// Writes a template of the open project, which stays as it is.
std::expected<void, EngineError> execute(EditContext& context, const std::filesystem::path& path,
                                         models::TemplateMeta meta);
}  // namespace save_template

namespace apply_template {
// Builds a new project from the template with each picked file in its fill
// slot, and makes it the open project: unbound, history empty. Any failure
// leaves the open project as it was.
std::expected<void, EngineError> execute(EditContext& context, const std::filesystem::path& path,
                                         std::span<const commands::TemplatePick> picks);
}  // namespace apply_template

}  // namespace velmora::engine
