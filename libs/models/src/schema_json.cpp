#include "schema_json.hpp"

#include <string>
#include <utility>

namespace velmora::models {

namespace json = core::json;

void write_schema(json::Writer& w, const ProjectSchema& schema) {
  w.begin_object();
  w.key("version");
  w.uint_value(schema.version);
  w.key("kind");
  w.string_value(schema.kind);
  if (!schema.extensions.empty()) {
    w.key("extensions");
    w.begin_array();
    for (const std::string& e : schema.extensions) w.string_value(e);
    w.end_array();
  }
  w.end_object();
}

namespace {

constexpr json::Field kSchemaFields[] = {{"version", true}, {"kind", true}, {"extensions", false}};

// The full record, from an object or an array of its values.
json::Result<ProjectSchema> read_full_schema(const json::Value& v) {
  ProjectSchema s;
  s.extensions.clear();
  auto read = json::read_record(v, "ProjectSchema", kSchemaFields, [&](std::size_t field, const json::Value& m) {
    switch (field) {
      case 0: return json::store(s.version, json::read_u32(m));
      case 1: return json::store(s.kind, json::read_string(m));
      default: return json::store(s.extensions, json::read_seq(m, json::read_string));
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return s;
}

}  // namespace

json::Result<ProjectSchema> read_schema_record(const json::Value& v) {
  // The forms are tried in turn and any failure of all of them gives the one
  // message; the inner reasons are not shown.
  if (v.is_object() || v.is_array()) {
    if (auto full = read_full_schema(v)) return full;
  } else if (auto version = json::read_u32(v)) {
    ProjectSchema s;
    s.version = *version;
    return s;
  }
  return std::unexpected(json::Error("data did not match any variant of untagged enum Repr").at(v));
}

json::Result<ProjectSchema> read_schema(const json::Value& document) {
  const json::Value* member = document.find("schema");
  if (member == nullptr) member = document.find("schema_version");
  if (member == nullptr) return std::unexpected(json::Error("missing schema").at(document));
  auto schema = read_schema_record(*member);
  if (!schema) return std::unexpected(std::move(schema.error()).with_prefix("invalid schema: "));
  return schema;
}

std::expected<void, ModelError> validate_schema(const ProjectSchema& schema) {
  if (schema.kind == "velmora.project" && (schema.version == 1 || schema.version == 2)) return {};
  return std::unexpected(ModelError(model_error::UnsupportedSchema{schema, ProjectSchema::current()}));
}

void unwrap_legacy_envelope(json::Value& document) {
  if (!document.is_object()) return;
  json::Object& envelope = document.as_object();
  if (!envelope.contains("project") || !envelope.contains("version") || envelope.contains("schema") ||
      envelope.contains("schema_version")) {
    return;
  }
  std::optional<std::uint64_t> version;
  if (const json::Value* n = envelope.find("version"); n->is_integer() && !n->is_negative_integer()) {
    version = n->magnitude();
  }
  json::Value inner = std::move(*envelope.remove("project"));
  if (inner.is_object() && version) {
    json::Object& project = inner.as_object();
    const json::Value* schema = project.find("schema");
    const bool has_none = schema == nullptr && !project.contains("schema_version");
    bool version_zero = false;
    if (schema != nullptr && schema->is_object()) {
      const json::Value* v = schema->find("version");
      version_zero = v != nullptr && v->is_integer() && v->magnitude() == 0;
    }
    if (has_none || version_zero) project.insert_or_assign("schema", json::Value(*version));
  }
  document = std::move(inner);
}

}  // namespace velmora::models
