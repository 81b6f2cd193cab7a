#pragma once
// Ids as the UI sends them: decimal text of the unsigned 64-bit value with an
// optional leading "+"; anything else (signs, spaces, overflow) is refused.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::worker {

std::optional<std::uint64_t> parse_id(std::string_view text);

}  // namespace velmora::worker
