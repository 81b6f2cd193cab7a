#include "json/project_json.hpp"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>

#include "json/timeline_json.hpp"
#include "json_forms.hpp"
#include "schema_json.hpp"
#include "velmora/models/metadata.hpp"

namespace velmora::models {

namespace json = core::json;

json::Result<void> write_project(json::Writer& w, const Project& project) {
  return write_project(w, project, project.schema);
}

json::Result<void> write_project(json::Writer& w, const Project& project, const ProjectSchema& schema) {
  std::optional<json::Error> media_failure;
  w.begin_object();
  w.key("schema");
  write_schema(w, schema);
  w.key("id");
  write_id(w, project.id);
  w.key("name");
  w.string_value(project.name);
  w.key("metadata");
  write_metadata(w, project.metadata);
  w.key("media");
  sorted_map::serialize(w, project.media, [&](json::Writer& out, const MediaSource& m) {
    auto r = write_media_source(out, m);
    if (!r && !media_failure) media_failure = std::move(r.error());
  });
  w.key("timeline");
  write_timeline(w, project.timeline);
  w.end_object();
  if (media_failure) return std::unexpected(std::move(*media_failure));
  return {};
}

namespace {

// g++ 12 takes the error string's inline buffer, destroyed with the expected
// holding this map, for a heap pointer (-Wfree-nonheap-object); it is not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
json::Result<void> read_media_table(const json::Value& v, std::unordered_map<MediaId, MediaSource>& out) {
  auto media = sorted_map::deserialize<std::unordered_map<MediaId, MediaSource>>(v, read_media_source);
  if (!media) return std::unexpected(std::move(media.error()));
  out = std::move(*media);
  return {};
}
#pragma GCC diagnostic pop

}  // namespace

json::Result<Project> read_project(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"schema", true, "schema_version"},
                                            {"id", true},
                                            {"name", true},
                                            {"metadata", true},
                                            {"media", true},
                                            {"timeline", true}};
  Project p;
  auto r = json::read_record(v, "Project", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
    switch (field) {
      case 0: return json::store(p.schema, read_schema_record(f));
      case 1: return json::store(p.id, read_id<ProjectId>(f));
      case 2: return json::store(p.name, json::read_string(f));
      case 3: return json::store(p.metadata, read_metadata(f));
      case 4: return read_media_table(f, p.media);
      default: return json::store(p.timeline, read_timeline(f));
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return p;
}

}  // namespace velmora::models
