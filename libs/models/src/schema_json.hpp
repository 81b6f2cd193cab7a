#pragma once
// Reading and writing the schema record of project and template files, and
// turning the legacy envelope of older project files into the current shape.

#include <expected>

#include "velmora/core/json.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/schema.hpp"

namespace velmora::models {

// {"version": 2, "kind": "velmora.project", "extensions": [...]}, the
// extensions only when there are any.
void write_schema(core::json::Writer& w, const ProjectSchema& schema);

// The schema record itself, in any of its three forms: an object with
// "version" and "kind" (and optional "extensions"), an array of the same
// values, or a bare version number (kind "velmora.project"). Anything else
// fails with "data did not match any variant of untagged enum Repr".
core::json::Result<ProjectSchema> read_schema_record(const core::json::Value& v);

// The schema of a parsed project or template document: its "schema" member,
// or else its legacy "schema_version" member. Fails with "missing schema" when
// there is neither (or the document is no object), and with
// "invalid schema: {}" when the member is no schema record. Kind and version
// are left for the caller to check.
core::json::Result<ProjectSchema> read_schema(const core::json::Value& document);

// Succeeds for kind "velmora.project" with version 1 or 2; anything else is
// ModelError::UnsupportedSchema against ProjectSchema::current().
std::expected<void, ModelError> validate_schema(const ProjectSchema& schema);

// Replaces {"project": {...}, "version": n} (with no "schema" or
// "schema_version" of its own) by the inner project, giving it "schema": n
// when it has no schema or an object schema of version 0. Other members of
// the envelope are dropped; any other value is left as it is.
void unwrap_legacy_envelope(core::json::Value& document);

}  // namespace velmora::models
