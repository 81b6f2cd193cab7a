#pragma once
// `ToolSpec` belongs to the edit-tool library, which links no HTTP; the model
// clients send it.

#include "velmora/ai/tools/tool_spec.hpp"
