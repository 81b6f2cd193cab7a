#pragma once
// One decoded edit-tool call: the tool's argument record, chosen by the tool
// name. Plan steps keep copies; replay rewrites the ids the plan created.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "velmora/ai/tools/records.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::ai::wire {

// Variants in catalogue order; the index of a variant is its tool's position.
using WireCommandVariant =
    std::variant<AddTrack, AddClip, ExtractAudio, DuplicateClip, AddGenerated, SetGenerator,                       //
                 params::SetClipTransform, params::SetClipCrop, params::AddEffect, params::RemoveEffect,           //
                 params::MoveEffect, params::SetEffectParam, params::AddTransition, params::RemoveTransition,      //
                 params::SetTransition, params::SetParamKeyframe, params::RemoveParamKeyframe,                     //
                 params::SetParamConstant, params::ApplyEasingPreset, params::SetClipSpeed, params::SetSpeedCurve,  //
                 params::SetClipPitch, params::SetClipAudio, params::SetDenoise,  //
                 look::SetClipMask, look::SetClipChroma, look::SetClipStabilize, look::SetClipFilter,  //
                 look::SetClipBlendMode, look::SetMotionBlur, look::SetClipLayerStyles, look::SetClipAdjustments,  //
                 look::SetClipAnimation, look::SetAudioRole,  //
                 timeline::SplitClip, timeline::TrimClip, timeline::MoveClip, timeline::RemoveClip,  //
                 timeline::RemoveTrack, timeline::SetTrackEnabled, timeline::SetTrackMuted,  //
                 timeline::SetTrackLocked, timeline::RippleDelete, timeline::ShiftClips, timeline::RippleInsert,  //
                 timeline::LinkClips, timeline::UnlinkClips, timeline::AddMarker, timeline::RemoveMarker,  //
                 timeline::SetMarker, timeline::SetCanvas>;

inline constexpr std::size_t kEditToolCount = 51;
static_assert(std::variant_size_v<WireCommandVariant> == kEditToolCount);

// Sandbox id -> live id.
using IdMap = std::unordered_map<std::uint64_t, std::uint64_t>;

struct WireCommand {
  WireCommandVariant value;

  // Reads a tool call into its record. The error text goes back to the model
  // as the call's result ("unknown tool '...'" or "invalid arguments for ...").
  [[nodiscard]] static std::expected<WireCommand, std::string> from_tool_call(std::string_view name,
                                                                              core::json::Value arguments);

  // Rewrites the clip, track and marker ids the plan created; ids in no map
  // stay as they are. Media ids are never rewritten.
  void remap_ids(const IdMap& clip_ids, const IdMap& track_ids, const IdMap& marker_ids);

  // The tool name of the held variant.
  [[nodiscard]] std::string_view tool_name() const;

  friend bool operator==(const WireCommand&, const WireCommand&) = default;
};

}  // namespace velmora::ai::wire
