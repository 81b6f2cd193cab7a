#pragma once
// The schema record every project and template file carries.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::models {

struct ProjectSchema {
  std::uint32_t version = 2;
  std::string kind = "velmora.project";
  std::vector<std::string> extensions;

  static ProjectSchema current() { return {}; }
  friend bool operator==(const ProjectSchema&, const ProjectSchema&) = default;
  // ProjectSchema { version: 2, kind: "velmora.project", extensions: [] }
  [[nodiscard]] std::string debug() const;
};

}  // namespace velmora::models
