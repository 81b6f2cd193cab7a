#pragma once
// The project file "project.velmora": the project record as pretty JSON and
// one final line feed, always written with the current schema, read back in
// its current and older forms.
//
// Loading, in order: read the text; parse it (one value, 128 levels at most);
// unwrap the legacy envelope {"version": n, "project": {...}}; read the
// schema ("schema", else the legacy "schema_version"; a record or a bare
// version); an empty kind becomes "velmora.project"; accept versions 1 and 2
// of that kind only; read the project record; put the schema just read on
// it; drop repeated "order" entries, choose the main track and sort the lanes
// into their zones. Nothing else is rebuilt: a loaded project may hold values
// no edit could have made.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "velmora/core/io_error.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/persist.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models::project_file {

inline constexpr std::string_view kFileName = "project.velmora";

// The bytes of the file: the project with kind "velmora.project", version 2
// and its own extensions, pretty-printed, then "\n". A value JSON cannot hold
// (a non-finite number, a string or media path that is not UTF-8) fails with
// an error of kind Other naming it; nothing is written in its place.
std::expected<std::string, core::IoError> to_text(const Project& project);

// Replaces the file at `path` atomically (persist_serialized). On any
// failure the file that was there stays as it was; the project is never
// changed.
std::expected<void, core::IoError> save_to_file(const Project& project, const std::filesystem::path& path);
std::expected<void, core::IoError> save_to_file(PersistenceFs& fs, const Project& project,
                                                const std::filesystem::path& path);

// The load road from the file's text. Failures: InvalidProjectFile carrying
// the parser's or the reader's message, "missing schema" or "invalid schema:
// ..."; UnsupportedSchema with the schema found. Identifiers read raise their
// counters even when the load fails later.
std::expected<Project, ModelError> from_text(std::string_view text);

// Reads the file whole, then as from_text. A file that cannot be read, or
// whose bytes are not UTF-8, fails with InvalidProjectFile carrying the I/O
// error's text.
std::expected<Project, ModelError> load_from_file(const std::filesystem::path& path);

// The name of a member repeated in one object anywhere in the document, if any
// (the parser keeps the last one; a load refuses the file). Shared with templates.
std::optional<std::string> repeated_key(const core::json::Value& root);

// Refuses a timeline the model cannot hold (rates, overlaps, repeated or
// missing tracks, broken transitions) and repairs what is obvious and
// loss-free, logging it. Shared with templates.
std::expected<void, ModelError> check_loaded_timeline(Timeline& timeline);

// What a load does to the timeline it read: an "order" entry repeating an
// earlier one is dropped (a track has one place), then the main track is
// chosen and the lanes are sorted into their zones. Shared with templates.
void normalize_loaded_timeline(Timeline& timeline);

// Reads a whole file as text; shared with the template file.
std::expected<std::string, core::IoError> read_text_file(const std::filesystem::path& path);

}  // namespace velmora::models::project_file
