// Commands of this family that are not built yet: each refuses with a clear
// error naming the command and changes nothing.

#include "handlers.hpp"

namespace velmora::engine::handlers {

#define VELMORA_NOT_BUILT_EDIT(Variant)                                \
  HandlerResult handle(EditCommand::Variant&&, EditContext&) {         \
    return std::unexpected(not_built("EditCommand::" #Variant));       \
  }

VELMORA_NOT_BUILT_EDIT(AddClip)
VELMORA_NOT_BUILT_EDIT(DuplicateClip)
VELMORA_NOT_BUILT_EDIT(AddGenerated)
VELMORA_NOT_BUILT_EDIT(TrimClip)
VELMORA_NOT_BUILT_EDIT(MoveClip)
VELMORA_NOT_BUILT_EDIT(RemoveClip)
VELMORA_NOT_BUILT_EDIT(ShiftClips)

}  // namespace velmora::engine::handlers
