#pragma once
// The JSON form of a template file's records:
//
//   Template      {"schema": {...}, "id": TemplateId, "meta": {...}, "project": {...}}
//                 every member always written and required
//   TemplateMeta  {"name", "author", "category", "tags", "cover", "description"}
//                 "category" always written ("trending" when absent), "name"
//                 required; "author", "cover" and "description" only when
//                 set (null reads as none), "tags" only when not empty
//   category      its name: "trending", "travel", ..., "other"
//
// The template's "schema" is a schema record only: neither a bare version nor
// the legacy "schema_version" is taken at this level (inside "project" they
// are). Reading "id" raises the TemplateId counter.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/schema.hpp"
#include "velmora/models/template.hpp"

namespace velmora::models {

inline constexpr std::array<std::string_view, 11> kTemplateCategoryNames{
    "trending", "travel", "lifestyle", "birthday",  "wedding", "slideshow",
    "vlog",     "gaming", "business",  "education", "other"};

void write_template_category(core::json::Writer& w, TemplateCategory category);
void write_template_meta(core::json::Writer& w, const TemplateMeta& meta);
// Writes the template under its own schema; fails as write_project does.
core::json::Result<void> write_template(core::json::Writer& w, const Template& t);
// The same with `schema` written in place of the template's own.
core::json::Result<void> write_template(core::json::Writer& w, const Template& t, const ProjectSchema& schema);

// "unknown variant `Travel`, expected one of `trending`, ...".
core::json::Result<TemplateCategory> read_template_category(const core::json::Value& v);
// "struct TemplateMeta".
core::json::Result<TemplateMeta> read_template_meta(const core::json::Value& v);
// "struct ProjectSchema": an object or an array of version, kind and
// optional extensions.
core::json::Result<ProjectSchema> read_schema_struct(const core::json::Value& v);
// "struct Template".
core::json::Result<Template> read_template(const core::json::Value& v);

}  // namespace velmora::models
