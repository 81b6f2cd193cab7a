#pragma once
// The JSON form of a whole project record:
//
//   {"schema": {...}, "id": ProjectId, "name": string, "metadata": {...},
//    "media": [[MediaId, MediaSource], ...], "timeline": {...}}
//
// every member always written, in that order. Reading takes the object (the
// legacy name "schema_version" standing for "schema"; giving both is a
// duplicate field) or the array of the six values; "schema" reads as a
// schema record or a bare version number. Reading raises the ProjectId
// counter and every counter of the identifiers inside.
//
// The file around it (envelope, schema checks, normalisation, the final line
// feed) is project_file.hpp's.

#include "velmora/core/json.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/schema.hpp"

namespace velmora::models {

// Writes the project under its own schema. Fails for a media path that is
// not valid UTF-8; a non-finite number fails through the writer's status.
core::json::Result<void> write_project(core::json::Writer& w, const Project& project);
// The same with `schema` written in place of the project's own.
core::json::Result<void> write_project(core::json::Writer& w, const Project& project, const ProjectSchema& schema);

// "struct Project" in the messages. Checks the JSON shape only: values,
// rates and the timeline's invariants are taken as the file gives them.
core::json::Result<Project> read_project(const core::json::Value& v);

}  // namespace velmora::models
