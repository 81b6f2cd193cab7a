#pragma once
// Strict JSON text to value tree.

#include <cstdint>
#include <string_view>

#include "velmora/core/json_error.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::core::json {

struct ParseOptions {
  // Deepest nesting of arrays and objects accepted; the outermost container
  // is level 1. One level more fails with "recursion limit exceeded". The
  // parser recurses per level, so values above 1024 are taken as 1024.
  std::uint32_t max_depth = 128;
};

// Parses exactly one JSON value; only space, tab, line feed and carriage
// return may surround it. Refuses everything outside strict JSON: comments,
// trailing commas, NaN and Infinity, leading zeros, a leading '+', invalid
// UTF-8, unpaired surrogate escapes, a byte-order mark, and floats beyond the
// f64 range. Errors carry the line and column of the fault.
Result<Value> parse(std::string_view text, ParseOptions options = {});

}  // namespace velmora::core::json
