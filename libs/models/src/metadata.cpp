#include "velmora/models/metadata.hpp"

#include <utility>

namespace velmora::models {

namespace json = core::json;

void write_metadata(json::Writer& w, const ProjectMetadata& metadata) {
  w.begin_object();
  if (!metadata.description.empty()) {
    w.key("description");
    w.string_value(metadata.description);
  }
  if (metadata.author) {
    w.key("author");
    w.string_value(*metadata.author);
  }
  if (!metadata.agent_rules.empty()) {
    w.key("agent_rules");
    w.string_value(metadata.agent_rules);
  }
  w.end_object();
}

namespace {
constexpr json::Field kMetadataFields[] = {{"description", false}, {"author", false}, {"agent_rules", false}};
}  // namespace

json::Result<ProjectMetadata> read_metadata(const json::Value& v) {
  ProjectMetadata m;
  auto read = json::read_record(v, "ProjectMetadata", kMetadataFields, [&](std::size_t field, const json::Value& f) {
    switch (field) {
      case 0: return json::store(m.description, json::read_string(f));
      case 1: return json::store(m.author, json::read_optional(f, json::read_string));
      default: return json::store(m.agent_rules, json::read_string(f));
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return m;
}

}  // namespace velmora::models
