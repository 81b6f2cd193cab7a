#pragma once
// One tool the model may call: its name, what it does, and the JSON Schema of
// its arguments.

#include <string>

#include "velmora/core/json_value.hpp"

namespace velmora::ai {

struct ToolSpec {
  std::string name;
  std::string description;
  core::json::Value parameters;

  friend bool operator==(const ToolSpec&, const ToolSpec&) = default;
};

}  // namespace velmora::ai
