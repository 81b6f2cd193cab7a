// Commands of this family that are not built yet: each refuses with a clear
// error naming the command and changes nothing.

#include "handlers.hpp"

namespace velmora::engine::handlers {

#define VELMORA_NOT_BUILT_EDIT(Variant)                                \
  HandlerResult handle(EditCommand::Variant&&, EditContext&) {         \
    return std::unexpected(not_built("EditCommand::" #Variant));       \
  }

VELMORA_NOT_BUILT_EDIT(AddEffect)
VELMORA_NOT_BUILT_EDIT(RemoveEffect)
VELMORA_NOT_BUILT_EDIT(MoveEffect)
VELMORA_NOT_BUILT_EDIT(SetEffectParam)

}  // namespace velmora::engine::handlers
