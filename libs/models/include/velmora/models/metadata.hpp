#pragma once
// The project's descriptive metadata and its JSON form.

#include <optional>
#include <string>

#include "velmora/core/json.hpp"

namespace velmora::models {

struct ProjectMetadata {
  // Free description of the project.
  std::string description;
  std::optional<std::string> author;
  // The project's own rules, added to every assistant prompt for it.
  std::string agent_rules;

  friend bool operator==(const ProjectMetadata&, const ProjectMetadata&) = default;
};

// "description", "author", "agent_rules" in that order, each only when it is
// not empty (author: when set); all defaults give "{}".
void write_metadata(core::json::Writer& w, const ProjectMetadata& metadata);

// Every key optional ("author": null is absent), other keys ignored; a
// record of another type fails with "invalid type: {}, expected struct
// ProjectMetadata".
core::json::Result<ProjectMetadata> read_metadata(const core::json::Value& v);

}  // namespace velmora::models
