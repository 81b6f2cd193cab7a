#pragma once
// Velmora's JSON core: value tree, strict parser, record readers and writers.

#include "velmora/core/json_error.hpp"  // IWYU pragma: export
#include "velmora/core/json_parse.hpp"  // IWYU pragma: export
#include "velmora/core/json_read.hpp"   // IWYU pragma: export
#include "velmora/core/json_value.hpp"  // IWYU pragma: export
#include "velmora/core/json_write.hpp"  // IWYU pragma: export
