#pragma once
// The checks and lowering of each edit tool, one overload per argument record;
// the dispatcher picks one by the command's variant.

#include "velmora/ai/tools/records.hpp"
#include "velmora/ai/tools/rejection.hpp"
#include "velmora/commands/command.hpp"
#include "velmora/models/project.hpp"

namespace velmora::ai::validation {

using Lowered = Checked<commands::EditCommand>;

// Tracks, clips, links, markers and the canvas (command.cpp).
Lowered check_tool(const wire::AddTrack& r, const models::Project& p);
Lowered check_tool(const wire::AddClip& r, const models::Project& p);
Lowered check_tool(const wire::DuplicateClip& r, const models::Project& p);
Lowered check_tool(const wire::AddGenerated& r, const models::Project& p);
Lowered check_tool(const wire::SetGenerator& r, const models::Project& p);
Lowered check_tool(const wire::timeline::SplitClip& r, const models::Project& p);
Lowered check_tool(const wire::timeline::TrimClip& r, const models::Project& p);
Lowered check_tool(const wire::timeline::MoveClip& r, const models::Project& p);
Lowered check_tool(const wire::timeline::RemoveClip& r, const models::Project& p);
Lowered check_tool(const wire::timeline::RemoveTrack& r, const models::Project& p);
Lowered check_tool(const wire::timeline::SetTrackEnabled& r, const models::Project& p);
Lowered check_tool(const wire::timeline::SetTrackMuted& r, const models::Project& p);
Lowered check_tool(const wire::timeline::SetTrackLocked& r, const models::Project& p);
Lowered check_tool(const wire::timeline::RippleDelete& r, const models::Project& p);
Lowered check_tool(const wire::timeline::ShiftClips& r, const models::Project& p);
Lowered check_tool(const wire::timeline::RippleInsert& r, const models::Project& p);
Lowered check_tool(const wire::timeline::LinkClips& r, const models::Project& p);
Lowered check_tool(const wire::timeline::UnlinkClips& r, const models::Project& p);
Lowered check_tool(const wire::timeline::AddMarker& r, const models::Project& p);
Lowered check_tool(const wire::timeline::RemoveMarker& r, const models::Project& p);
Lowered check_tool(const wire::timeline::SetMarker& r, const models::Project& p);
Lowered check_tool(const wire::timeline::SetCanvas& r, const models::Project& p);

// Transform, crop, effects, transitions and animated parameters (properties.cpp).
Lowered check_tool(const wire::params::SetClipTransform& r, const models::Project& p);
Lowered check_tool(const wire::params::SetClipCrop& r, const models::Project& p);
Lowered check_tool(const wire::params::AddEffect& r, const models::Project& p);
Lowered check_tool(const wire::params::RemoveEffect& r, const models::Project& p);
Lowered check_tool(const wire::params::MoveEffect& r, const models::Project& p);
Lowered check_tool(const wire::params::SetEffectParam& r, const models::Project& p);
Lowered check_tool(const wire::params::AddTransition& r, const models::Project& p);
Lowered check_tool(const wire::params::RemoveTransition& r, const models::Project& p);
Lowered check_tool(const wire::params::SetTransition& r, const models::Project& p);
Lowered check_tool(const wire::params::SetParamKeyframe& r, const models::Project& p);
Lowered check_tool(const wire::params::RemoveParamKeyframe& r, const models::Project& p);
Lowered check_tool(const wire::params::SetParamConstant& r, const models::Project& p);
Lowered check_tool(const wire::params::ApplyEasingPreset& r, const models::Project& p);

// Looks (look.cpp).
Lowered check_tool(const wire::look::SetClipMask& r, const models::Project& p);
Lowered check_tool(const wire::look::SetAudioRole& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipChroma& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipFilter& r, const models::Project& p);
Lowered check_tool(const wire::look::SetMotionBlur& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipAnimation& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipStabilize& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipBlendMode& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipAdjustments& r, const models::Project& p);
Lowered check_tool(const wire::look::SetClipLayerStyles& r, const models::Project& p);

// Sound and retiming (audio.cpp).
Lowered check_tool(const wire::params::SetDenoise& r, const models::Project& p);
Lowered check_tool(const wire::ExtractAudio& r, const models::Project& p);
Lowered check_tool(const wire::params::SetClipAudio& r, const models::Project& p);
Lowered check_tool(const wire::params::SetClipPitch& r, const models::Project& p);
Lowered check_tool(const wire::params::SetClipSpeed& r, const models::Project& p);
Lowered check_tool(const wire::params::SetSpeedCurve& r, const models::Project& p);

}  // namespace velmora::ai::validation
