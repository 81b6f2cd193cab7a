#include "velmora/models/template_marks.hpp"

#include <fmt/format.h>

namespace velmora::models {

std::expected<void, ModelError> Replaceable::check_media(ClipId slot, MediaKind kind) const {
  if (accepts_media(kind)) return {};
  return std::unexpected(ModelError(model_error::SlotMediaMismatch{slot, accepts, kind}));
}

std::string Replaceable::debug() const {
  return fmt::format("Replaceable {{ order: {}, accepts: {}, label: {} }}", order, debug_name(accepts),
                     label ? fmt::format("Some({:?})", *label) : std::string("None"));
}

}  // namespace velmora::models
