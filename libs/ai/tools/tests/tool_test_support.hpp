#pragma once
// Shared by the edit-tool tests: a tool call from JSON text.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>

#include "velmora/ai/tools/wire_command.hpp"
#include "velmora/core/json_parse.hpp"

namespace velmora::ai::wire::testing {

inline core::json::Value parse_json(std::string_view text) {
  auto parsed = core::json::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(*parsed) : core::json::Value();
}

inline std::expected<WireCommand, std::string> call(std::string_view tool, std::string_view arguments) {
  return WireCommand::from_tool_call(tool, parse_json(arguments));
}

}  // namespace velmora::ai::wire::testing
