#pragma once
// One handler per command variant. The dispatcher picks the handler by the
// variant's type; each edit family defines its handlers in its own file.

#include <expected>

#include "action/dispatch.hpp"
#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"

namespace velmora::engine::handlers {

using commands::EditCommand;
using commands::ProjectCommand;

struct Handled {
  commands::EditOutcome outcome;
  ActionPtr inverse;
};
using HandlerResult = std::expected<Handled, EngineError>;
using ProjectResult = std::expected<Dispatched, EngineError>;


#define VELMORA_EDIT_HANDLER(Variant) HandlerResult handle(EditCommand::Variant&& command, EditContext& context);
// Tracks, markers, canvas and project name (timeline_handlers.cpp).
VELMORA_EDIT_HANDLER(AddTrack)
VELMORA_EDIT_HANDLER(RemoveTrack)
VELMORA_EDIT_HANDLER(MoveTrack)
VELMORA_EDIT_HANDLER(SetTrackName)
VELMORA_EDIT_HANDLER(SetTrackEnabled)
VELMORA_EDIT_HANDLER(SetTrackMuted)
VELMORA_EDIT_HANDLER(SetTrackLocked)
VELMORA_EDIT_HANDLER(SetTrackDuckSource)
VELMORA_EDIT_HANDLER(AddMarker)
VELMORA_EDIT_HANDLER(RemoveMarker)
VELMORA_EDIT_HANDLER(SetMarker)
VELMORA_EDIT_HANDLER(SetProjectName)
VELMORA_EDIT_HANDLER(SetCanvas)
// Clip placement.
VELMORA_EDIT_HANDLER(AddClip)
VELMORA_EDIT_HANDLER(DuplicateClip)
VELMORA_EDIT_HANDLER(AddGenerated)
VELMORA_EDIT_HANDLER(TrimClip)
VELMORA_EDIT_HANDLER(MoveClip)
VELMORA_EDIT_HANDLER(RemoveClip)
VELMORA_EDIT_HANDLER(ShiftClips)
// Split and ripple.
VELMORA_EDIT_HANDLER(SplitClip)
VELMORA_EDIT_HANDLER(RippleDelete)
VELMORA_EDIT_HANDLER(RippleInsert)
// Audio extraction and freeze frames.
VELMORA_EDIT_HANDLER(ExtractAudio)
VELMORA_EDIT_HANDLER(FreezeFrame)
// Clip look and attributes.
VELMORA_EDIT_HANDLER(SetGenerator)
VELMORA_EDIT_HANDLER(SetClipMedia)
VELMORA_EDIT_HANDLER(SetReplaceable)
VELMORA_EDIT_HANDLER(SetTextEditable)
VELMORA_EDIT_HANDLER(SetClipTransform)
VELMORA_EDIT_HANDLER(SetClipSpeed)
VELMORA_EDIT_HANDLER(SetSpeedCurve)
VELMORA_EDIT_HANDLER(SetClipPitch)
VELMORA_EDIT_HANDLER(SetClipCrop)
VELMORA_EDIT_HANDLER(SetClipAudio)
VELMORA_EDIT_HANDLER(SetDenoise)
VELMORA_EDIT_HANDLER(SetClipMask)
VELMORA_EDIT_HANDLER(SetClipBlendMode)
VELMORA_EDIT_HANDLER(SetMotionBlur)
VELMORA_EDIT_HANDLER(SetClipLayerStyles)
VELMORA_EDIT_HANDLER(SetClipChroma)
VELMORA_EDIT_HANDLER(SetClipStabilize)
VELMORA_EDIT_HANDLER(SetClipFilter)
VELMORA_EDIT_HANDLER(SetClipLut)
VELMORA_EDIT_HANDLER(SetClipAdjustments)
VELMORA_EDIT_HANDLER(SetClipAnimation)
VELMORA_EDIT_HANDLER(SetAudioRole)
VELMORA_EDIT_HANDLER(ClearBeats)
// Clip parameters.
VELMORA_EDIT_HANDLER(SetParamKeyframe)
VELMORA_EDIT_HANDLER(RemoveParamKeyframe)
VELMORA_EDIT_HANDLER(SetParamConstant)
VELMORA_EDIT_HANDLER(ApplyEasingPreset)
// Effect stack.
VELMORA_EDIT_HANDLER(AddEffect)
VELMORA_EDIT_HANDLER(RemoveEffect)
VELMORA_EDIT_HANDLER(MoveEffect)
VELMORA_EDIT_HANDLER(SetEffectParam)
// Links and transitions.
VELMORA_EDIT_HANDLER(AddTransition)
VELMORA_EDIT_HANDLER(RemoveTransition)
VELMORA_EDIT_HANDLER(SetTransition)
VELMORA_EDIT_HANDLER(LinkClips)
VELMORA_EDIT_HANDLER(UnlinkClips)
#undef VELMORA_EDIT_HANDLER

#define VELMORA_PROJECT_HANDLER(Variant) \
  ProjectResult handle(ProjectCommand::Variant&& command, EditContext& context);
VELMORA_PROJECT_HANDLER(Import)
VELMORA_PROJECT_HANDLER(RemoveMedia)
VELMORA_PROJECT_HANDLER(Save)
VELMORA_PROJECT_HANDLER(Open)
VELMORA_PROJECT_HANDLER(Load)
VELMORA_PROJECT_HANDLER(Relink)
VELMORA_PROJECT_HANDLER(SaveTemplate)
VELMORA_PROJECT_HANDLER(ApplyTemplate)
#undef VELMORA_PROJECT_HANDLER

}  // namespace velmora::engine::handlers
