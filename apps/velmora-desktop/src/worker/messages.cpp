#include "worker/messages.hpp"

namespace velmora::worker {
namespace {
constexpr std::array<std::string_view, WorkerMsg::kCount> kNames = {"RenderFrame",
                                                                    "SetViewport",
                                                                    "Import",
                                                                    "ImportMediaRpc",
                                                                    "DropFiles",
                                                                    "BindProxy",
                                                                    "AddClip",
                                                                    "AddGenerated",
                                                                    "MoveClip",
                                                                    "MoveGroup",
                                                                    "TrimClip",
                                                                    "RemoveClips",
                                                                    "RippleDeleteClips",
                                                                    "ReverseClip",
                                                                    "ExtractAudio",
                                                                    "SetGenerator",
                                                                    "CommitShapeSize",
                                                                    "PreviewShapeGenerator",
                                                                    "SetClipSpeed",
                                                                    "SetClipPitch",
                                                                    "SetDenoise",
                                                                    "SetSpeedCurve",
                                                                    "SetSpeedCurvePoint",
                                                                    "SetClipAudio",
                                                                    "DuckUnderVoice",
                                                                    "DetectBeats",
                                                                    "ClearBeats",
                                                                    "SetClipCrop",
                                                                    "SetBlendMode",
                                                                    "SetMotionBlur",
                                                                    "SetLayerStyles",
                                                                    "SetMask",
                                                                    "SetChroma",
                                                                    "SetClipFilter",
                                                                    "SetClipLut",
                                                                    "SetClipAdjust",
                                                                    "SetAgentRules",
                                                                    "SetClipAnimation",
                                                                    "LookOverride",
                                                                    "StylesOverride",
                                                                    "ClearStylesOverride",
                                                                    "AddEffect",
                                                                    "RemoveEffect",
                                                                    "SetEffectParam",
                                                                    "AddTransition",
                                                                    "RemoveTransition",
                                                                    "SetTransition",
                                                                    "SetCanvas",
                                                                    "FitClip",
                                                                    "TransformOverride",
                                                                    "BeginTransformGesture",
                                                                    "AbandonTransformGesture",
                                                                    "ClearPreviewOverride",
                                                                    "PreviewTextGenerator",
                                                                    "ClearGeneratorOverride",
                                                                    "SetClipTransform",
                                                                    "SetParamKeyframe",
                                                                    "SetParamKeyframeTangents",
                                                                    "SetParamConstant",
                                                                    "RemoveParamKeyframe",
                                                                    "MoveParamKeyframe",
                                                                    "ApplyEasingPreset",
                                                                    "RetimeKeyframes",
                                                                    "RemoveKeyframesAt",
                                                                    "SplitClip",
                                                                    "AddMarker",
                                                                    "RemoveMarker",
                                                                    "SetMarker",
                                                                    "RemoveTrack",
                                                                    "MoveTrack",
                                                                    "RenameTrack",
                                                                    "Undo",
                                                                    "Redo",
                                                                    "CopyClips",
                                                                    "Paste",
                                                                    "DuplicateClips",
                                                                    "UnlinkClips",
                                                                    "SetMainMagnet",
                                                                    "SetLinkage",
                                                                    "SetTrackFlag",
                                                                    "StartExport",
                                                                    "CancelExport",
                                                                    "Save",
                                                                    "SaveRpc",
                                                                    "Open",
                                                                    "OpenRpc",
                                                                    "RelinkMedia",
                                                                    "RelinkMediaRpc",
                                                                    "RelinkFolder",
                                                                    "RelinkFolderRpc",
                                                                    "RemoveMedia",
                                                                    "NewProject",
                                                                    "NewProjectRpc",
                                                                    "ApplyTemplate",
                                                                    "ApplyTemplateRpc",
                                                                    "RenameProject",
                                                                    "CacheStatsRpc",
                                                                    "ClearPreviewCacheRpc",
                                                                    "ProjectMaintenance",
                                                                    "SnapshotProject",
                                                                    "AgentApplyPlan"};
}  // namespace

std::string_view WorkerMsg::variant_name(std::size_t index) {
  return index < kNames.size() ? kNames[index] : std::string_view("?");
}

LoopClass loop_class(const WorkerMsg& message) {
  using namespace msg;
  switch (message.index()) {
    case msg_index<RenderFrame>(): return LoopClass::Frame;
    case msg_index<PreviewShapeGenerator>():
    case msg_index<LookOverride>():
    case msg_index<StylesOverride>():
    case msg_index<TransformOverride>():
    case msg_index<PreviewTextGenerator>(): return LoopClass::Live;
    case msg_index<SetViewport>():
    case msg_index<BeginTransformGesture>():
    case msg_index<AbandonTransformGesture>(): return LoopClass::Loop;
    case msg_index<RemoveMedia>():
      return std::get<RemoveMedia>(message.value).with_clips ? LoopClass::RenderAfter : LoopClass::Plain;
    // A drop onto the timeline places clips; one elsewhere only imports.
    case msg_index<DropFiles>():
      return std::get<DropFiles>(message.value).target ? LoopClass::RenderAfter : LoopClass::Plain;
    case msg_index<BindProxy>():
    case msg_index<AddClip>():
    case msg_index<AddGenerated>():
    case msg_index<MoveClip>():
    case msg_index<MoveGroup>():
    case msg_index<TrimClip>():
    case msg_index<RemoveClips>():
    case msg_index<RippleDeleteClips>():
    case msg_index<ReverseClip>():
    case msg_index<SetGenerator>():
    case msg_index<SetClipSpeed>():
    case msg_index<SetClipPitch>():
    case msg_index<SetSpeedCurve>():
    case msg_index<SetSpeedCurvePoint>():
    case msg_index<SetClipCrop>():
    case msg_index<SetBlendMode>():
    case msg_index<SetMotionBlur>():
    case msg_index<SetLayerStyles>():
    case msg_index<SetMask>():
    case msg_index<SetChroma>():
    case msg_index<SetClipFilter>():
    case msg_index<SetClipLut>():
    case msg_index<SetClipAdjust>():
    case msg_index<SetClipAnimation>():
    case msg_index<AddEffect>():
    case msg_index<RemoveEffect>():
    case msg_index<SetEffectParam>():
    case msg_index<AddTransition>():
    case msg_index<RemoveTransition>():
    case msg_index<SetTransition>():
    case msg_index<SetCanvas>():
    case msg_index<SetParamKeyframe>():
    case msg_index<SetParamKeyframeTangents>():
    case msg_index<SetParamConstant>():
    case msg_index<RemoveParamKeyframe>():
    case msg_index<MoveParamKeyframe>():
    case msg_index<ApplyEasingPreset>():
    case msg_index<RetimeKeyframes>():
    case msg_index<RemoveKeyframesAt>():
    case msg_index<SplitClip>():
    // Track order and presence change what is drawn.
    case msg_index<RemoveTrack>():
    case msg_index<MoveTrack>():
    case msg_index<Undo>():
    case msg_index<Redo>():
    case msg_index<Paste>():
    case msg_index<DuplicateClips>():
    case msg_index<SetMainMagnet>():
    case msg_index<SetTrackFlag>():
    case msg_index<Open>():
    case msg_index<OpenRpc>():
    case msg_index<RelinkMedia>():
    case msg_index<RelinkMediaRpc>():
    case msg_index<RelinkFolder>():
    case msg_index<RelinkFolderRpc>():
    case msg_index<NewProject>():
    case msg_index<NewProjectRpc>():
    case msg_index<ApplyTemplate>():
    case msg_index<ApplyTemplateRpc>():
    case msg_index<AgentApplyPlan>(): return LoopClass::RenderAfter;
    default: return LoopClass::Plain;
  }
}

bool rearms_autosave(std::size_t index) {
  return index != msg_index<msg::RenderFrame>() && index != msg_index<msg::CacheStatsRpc>() &&
         index != msg_index<msg::ClearPreviewCacheRpc>() && index != msg_index<msg::ProjectMaintenance>();
}

}  // namespace velmora::worker
