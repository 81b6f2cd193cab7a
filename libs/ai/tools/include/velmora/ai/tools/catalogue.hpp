#pragma once
// The edit tools offered to the model: names, descriptions and the JSON Schema
// of each tool's arguments.

#include <vector>

#include "velmora/ai/tools/tool_spec.hpp"

namespace velmora::ai::wire {

// The 51 edit tools in catalogue order; equal on every call.
[[nodiscard]] std::vector<ToolSpec> tool_specs();
// The read-only `describe_project` tool.
[[nodiscard]] ToolSpec describe_project_spec();

}  // namespace velmora::ai::wire
