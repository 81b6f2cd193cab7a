#include "json/template_json.hpp"

#include <cstddef>
#include <utility>

#include "json/project_json.hpp"
#include "json_forms.hpp"
#include "schema_json.hpp"

namespace velmora::models {

namespace json = core::json;

void write_template_category(json::Writer& w, TemplateCategory category) {
  w.string_value(kTemplateCategoryNames.at(static_cast<std::size_t>(category)));
}

json::Result<TemplateCategory> read_template_category(const json::Value& v) {
  auto index = json::read_enum(v, kTemplateCategoryNames);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<TemplateCategory>(*index);
}

void write_template_meta(json::Writer& w, const TemplateMeta& meta) {
  w.begin_object();
  w.key("name");
  w.string_value(meta.name);
  if (meta.author) {
    w.key("author");
    w.string_value(*meta.author);
  }
  w.key("category");
  write_template_category(w, meta.category);
  if (!meta.tags.empty()) {
    w.key("tags");
    w.begin_array();
    for (const std::string& tag : meta.tags) w.string_value(tag);
    w.end_array();
  }
  if (meta.cover) {
    w.key("cover");
    write_rational_time(w, *meta.cover);
  }
  if (meta.description) {
    w.key("description");
    w.string_value(*meta.description);
  }
  w.end_object();
}

json::Result<TemplateMeta> read_template_meta(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"name", true},  {"author", false}, {"category", false},
                                            {"tags", false}, {"cover", false},  {"description", false}};
  TemplateMeta m;
  auto r =
      json::read_record(v, "TemplateMeta", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
        switch (field) {
          case 0: return json::store(m.name, json::read_string(f));
          case 1: return json::store(m.author, json::read_optional(f, json::read_string));
          case 2: return json::store(m.category, read_template_category(f));
          case 3: return json::store(m.tags, json::read_seq(f, json::read_string));
          case 4: return json::store(m.cover, read_optional_rational_time(f));
          default: return json::store(m.description, json::read_optional(f, json::read_string));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return m;
}

json::Result<ProjectSchema> read_schema_struct(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"version", true}, {"kind", true}, {"extensions", false}};
  ProjectSchema s;
  s.extensions.clear();
  auto r = json::read_record(v, "ProjectSchema", kFields,
                             [&](std::size_t field, const json::Value& f) -> json::Result<void> {
                               switch (field) {
                                 case 0: return json::store(s.version, json::read_u32(f));
                                 case 1: return json::store(s.kind, json::read_string(f));
                                 default: return json::store(s.extensions, json::read_seq(f, json::read_string));
                               }
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return s;
}

json::Result<void> write_template(json::Writer& w, const Template& t) { return write_template(w, t, t.schema); }

json::Result<void> write_template(json::Writer& w, const Template& t, const ProjectSchema& schema) {
  w.begin_object();
  w.key("schema");
  write_schema(w, schema);
  w.key("id");
  write_id(w, t.id);
  w.key("meta");
  write_template_meta(w, t.meta);
  w.key("project");
  auto project = write_project(w, t.project);
  w.end_object();
  return project;
}

json::Result<Template> read_template(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"schema", true}, {"id", true}, {"meta", true}, {"project", true}};
  Template t;
  auto r =
      json::read_record(v, "Template", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
        switch (field) {
          case 0: return json::store(t.schema, read_schema_struct(f));
          case 1: return json::store(t.id, read_id<TemplateId>(f));
          case 2: return json::store(t.meta, read_template_meta(f));
          default: return json::store(t.project, read_project(f));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return t;
}

}  // namespace velmora::models
