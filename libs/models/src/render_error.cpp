#include "velmora/models/render_error.hpp"

#include <cerrno>
#include <system_error>
#include "velmora/core/overloaded.hpp"

namespace velmora::models {

namespace re = render_error;

using core::Overloaded;

std::string RenderError::message() const {
  return std::visit(Overloaded{
                        [](const re::Model& e) { return fmt::format("model error: {}", e.error.message()); },
                        [](const re::Decode& e) { return fmt::format("decode error: {}", e.error.message()); },
                        [](const re::Compositor& e) { return fmt::format("compositor error: {}", e.message); },
                        [](const re::Encode& e) { return fmt::format("encode error: {}", e.error.message()); },
                        [](const re::Io& e) { return fmt::format("i/o error: {}", e.error.message()); },
                        [](const re::MediaNotFound& e) {
                          return fmt::format("media {} is not in the project media pool", e.media.debug());
                        },
                        [](const re::NoFrame& e) {
                          return fmt::format("no frame available for media {} at {}", e.media.debug(), e.time.debug());
                        },
                        [](const re::Unsupported& e) { return fmt::format("unsupported: {}", e.message); },
                        [](const re::Cancelled&) { return std::string("export cancelled"); },
                    },
                    value_);
}

}  // namespace velmora::models
