#include "velmora/commands/command.hpp"

#include <array>

namespace velmora::commands {

namespace {

constexpr std::array<std::string_view, 63> kEditNames{
    "AddTrack",         "AddClip",          "ExtractAudio",       "DuplicateClip",      "FreezeFrame",
    "AddGenerated",     "SetGenerator",     "SetClipMedia",       "SetReplaceable",     "SetTextEditable",
    "SetClipTransform", "SetParamKeyframe", "RemoveParamKeyframe", "SetParamConstant",  "ApplyEasingPreset",
    "SetClipSpeed",     "SetSpeedCurve",    "SetClipPitch",       "SetClipCrop",        "SetClipAudio",
    "SetDenoise",       "SetClipMask",      "SetClipBlendMode",   "SetMotionBlur",      "SetClipLayerStyles",
    "SetClipChroma",    "SetClipStabilize", "SetClipFilter",      "SetClipLut",         "SetClipAdjustments",
    "SetClipAnimation", "SetAudioRole",     "AddEffect",          "RemoveEffect",       "MoveEffect",
    "SetEffectParam",   "AddTransition",    "RemoveTransition",   "SetTransition",      "SplitClip",
    "TrimClip",         "MoveClip",         "RemoveClip",         "RemoveTrack",        "MoveTrack",
    "SetTrackName",     "SetTrackEnabled",  "SetTrackMuted",      "SetTrackLocked",     "SetTrackDuckSource",
    "RippleDelete",     "ShiftClips",       "RippleInsert",       "LinkClips",          "UnlinkClips",
    "DuckAudio",        "DetectBeats",      "ClearBeats",         "AddMarker",          "RemoveMarker",
    "SetMarker",        "SetProjectName",   "SetCanvas",
};
static_assert(kEditNames.size() == EditCommand::kVariantCount);

constexpr std::array<std::string_view, 9> kProjectNames{
    "Import", "RemoveMedia", "Save", "Open", "Load", "Relink", "Export", "SaveTemplate", "ApplyTemplate",
};
static_assert(kProjectNames.size() == ProjectCommand::kVariantCount);

}  // namespace

std::string_view EditCommand::variant_name(std::size_t index) {
  return index < kEditNames.size() ? kEditNames[index] : std::string_view("?");
}

std::string_view ProjectCommand::variant_name(std::size_t index) {
  return index < kProjectNames.size() ? kProjectNames[index] : std::string_view("?");
}

}  // namespace velmora::commands
