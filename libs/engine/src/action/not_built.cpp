// Commands whose operations come with later edit families. Each refuses with
// a clear error naming the command and changes nothing.

#include <fmt/format.h>

#include "handlers.hpp"

namespace velmora::engine::handlers {

EngineError not_built(std::string_view command) {
  return EngineError::unsupported(fmt::format("{} is not built yet", command));
}

#define VELMORA_NOT_BUILT_EDIT(Variant)                                \
  HandlerResult handle(EditCommand::Variant&&, EditContext&) {         \
    return std::unexpected(not_built("EditCommand::" #Variant));       \
  }
#define VELMORA_NOT_BUILT_PROJECT(Variant)                             \
  ProjectResult handle(ProjectCommand::Variant&&, EditContext&) {      \
    return std::unexpected(not_built("ProjectCommand::" #Variant));    \
  }

VELMORA_NOT_BUILT_EDIT(AddClip)
VELMORA_NOT_BUILT_EDIT(DuplicateClip)
VELMORA_NOT_BUILT_EDIT(AddGenerated)
VELMORA_NOT_BUILT_EDIT(TrimClip)
VELMORA_NOT_BUILT_EDIT(MoveClip)
VELMORA_NOT_BUILT_EDIT(RemoveClip)
VELMORA_NOT_BUILT_EDIT(ShiftClips)
VELMORA_NOT_BUILT_EDIT(SplitClip)
VELMORA_NOT_BUILT_EDIT(RippleDelete)
VELMORA_NOT_BUILT_EDIT(RippleInsert)
VELMORA_NOT_BUILT_EDIT(ExtractAudio)
VELMORA_NOT_BUILT_EDIT(FreezeFrame)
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
VELMORA_NOT_BUILT_EDIT(SetParamKeyframe)
VELMORA_NOT_BUILT_EDIT(RemoveParamKeyframe)
VELMORA_NOT_BUILT_EDIT(SetParamConstant)
VELMORA_NOT_BUILT_EDIT(ApplyEasingPreset)
VELMORA_NOT_BUILT_EDIT(AddEffect)
VELMORA_NOT_BUILT_EDIT(RemoveEffect)
VELMORA_NOT_BUILT_EDIT(MoveEffect)
VELMORA_NOT_BUILT_EDIT(SetEffectParam)
VELMORA_NOT_BUILT_EDIT(AddTransition)
VELMORA_NOT_BUILT_EDIT(RemoveTransition)
VELMORA_NOT_BUILT_EDIT(SetTransition)
VELMORA_NOT_BUILT_EDIT(LinkClips)
VELMORA_NOT_BUILT_EDIT(UnlinkClips)

VELMORA_NOT_BUILT_PROJECT(Import)
VELMORA_NOT_BUILT_PROJECT(RemoveMedia)
VELMORA_NOT_BUILT_PROJECT(Save)
VELMORA_NOT_BUILT_PROJECT(Open)
VELMORA_NOT_BUILT_PROJECT(Load)
VELMORA_NOT_BUILT_PROJECT(Relink)
VELMORA_NOT_BUILT_PROJECT(SaveTemplate)
VELMORA_NOT_BUILT_PROJECT(ApplyTemplate)

}  // namespace velmora::engine::handlers
