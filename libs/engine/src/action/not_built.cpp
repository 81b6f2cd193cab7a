// The refusal of a command whose operation is not part of this build yet.

#include <fmt/format.h>

#include "handlers.hpp"

namespace velmora::engine::handlers {

EngineError not_built(std::string_view command) {
  return EngineError::unsupported(fmt::format("{} is not built yet", command));
}

}  // namespace velmora::engine::handlers
