// Commands of this family that are not built yet: each refuses with a clear
// error naming the command and changes nothing.

#include "handlers.hpp"

namespace velmora::engine::handlers {

#define VELMORA_NOT_BUILT_PROJECT(Variant)                             \
  ProjectResult handle(ProjectCommand::Variant&&, EditContext&) {      \
    return std::unexpected(not_built("ProjectCommand::" #Variant));    \
  }

VELMORA_NOT_BUILT_PROJECT(Import)
VELMORA_NOT_BUILT_PROJECT(RemoveMedia)
VELMORA_NOT_BUILT_PROJECT(Save)
VELMORA_NOT_BUILT_PROJECT(Open)
VELMORA_NOT_BUILT_PROJECT(Load)
VELMORA_NOT_BUILT_PROJECT(Relink)
VELMORA_NOT_BUILT_PROJECT(SaveTemplate)
VELMORA_NOT_BUILT_PROJECT(ApplyTemplate)

}  // namespace velmora::engine::handlers
