// Commands of this family that are not built yet: each refuses with a clear
// error naming the command and changes nothing.

#include "handlers.hpp"

namespace velmora::engine::handlers {

#define VELMORA_NOT_BUILT_EDIT(Variant)                                \
  HandlerResult handle(EditCommand::Variant&&, EditContext&) {         \
    return std::unexpected(not_built("EditCommand::" #Variant));       \
  }

VELMORA_NOT_BUILT_EDIT(AddTransition)
VELMORA_NOT_BUILT_EDIT(RemoveTransition)
VELMORA_NOT_BUILT_EDIT(SetTransition)
VELMORA_NOT_BUILT_EDIT(LinkClips)
VELMORA_NOT_BUILT_EDIT(UnlinkClips)

}  // namespace velmora::engine::handlers
