// Commands of this family that are not built yet: each refuses with a clear
// error naming the command and changes nothing.

#include "handlers.hpp"

namespace velmora::engine::handlers {

#define VELMORA_NOT_BUILT_EDIT(Variant)                                \
  HandlerResult handle(EditCommand::Variant&&, EditContext&) {         \
    return std::unexpected(not_built("EditCommand::" #Variant));       \
  }

VELMORA_NOT_BUILT_EDIT(SetGenerator)
VELMORA_NOT_BUILT_EDIT(SetClipMedia)
VELMORA_NOT_BUILT_EDIT(SetReplaceable)
VELMORA_NOT_BUILT_EDIT(SetTextEditable)
VELMORA_NOT_BUILT_EDIT(SetClipTransform)
VELMORA_NOT_BUILT_EDIT(SetClipSpeed)
VELMORA_NOT_BUILT_EDIT(SetSpeedCurve)
VELMORA_NOT_BUILT_EDIT(SetClipPitch)
VELMORA_NOT_BUILT_EDIT(SetClipCrop)
VELMORA_NOT_BUILT_EDIT(SetClipAudio)
VELMORA_NOT_BUILT_EDIT(SetDenoise)
VELMORA_NOT_BUILT_EDIT(SetClipMask)
VELMORA_NOT_BUILT_EDIT(SetClipBlendMode)
VELMORA_NOT_BUILT_EDIT(SetMotionBlur)
VELMORA_NOT_BUILT_EDIT(SetClipLayerStyles)
VELMORA_NOT_BUILT_EDIT(SetClipChroma)
VELMORA_NOT_BUILT_EDIT(SetClipStabilize)
VELMORA_NOT_BUILT_EDIT(SetClipFilter)
VELMORA_NOT_BUILT_EDIT(SetClipLut)
VELMORA_NOT_BUILT_EDIT(SetClipAdjustments)
VELMORA_NOT_BUILT_EDIT(SetClipAnimation)
VELMORA_NOT_BUILT_EDIT(SetAudioRole)
VELMORA_NOT_BUILT_EDIT(ClearBeats)

}  // namespace velmora::engine::handlers
