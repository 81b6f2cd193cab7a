#include "velmora/engine/error.hpp"

#include "velmora/core/overloaded.hpp"

namespace velmora::engine {

std::string EngineError::message() const {
  return std::visit(
      core::Overloaded{
          [](const engine_error::Model& e) { return e.error.message(); },
          [](const engine_error::Time& e) { return e.error.message(); },
          [](const engine_error::Render& e) { return e.error.message(); },
          [](const engine_error::Decode& e) { return e.error.message(); },
          [](const engine_error::Io& e) { return e.error.message(); },
          [](const engine_error::Import& e) { return fmt::format("import failed: {}", e.message); },
          [](const engine_error::Export& e) { return fmt::format("export: {}", e.message); },
          [](const engine_error::MediaNotFound& e) { return fmt::format("media file not found: {}", e.path); },
          [](const engine_error::Unsupported& e) { return fmt::format("unsupported on this build: {}", e.message); },
      },
      value_);
}

}  // namespace velmora::engine
