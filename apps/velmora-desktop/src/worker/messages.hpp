#pragma once
// The one request type of the preview worker thread, which alone owns the
// open project. Every other thread edits, asks for frames or asks for
// information only by queueing a WorkerMsg, usually through a WorkerHandle.
// The alternatives' order is their discriminant (0 to 100); ids travel as the
// UI's decimal text and ticks as signed 64-bit frames at the timeline rate.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/commands/command.hpp"
#include "velmora/core/channel.hpp"
#include "velmora/models/chroma.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/motion_blur.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/param_keyframe.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/models/values.hpp"

namespace velmora::worker {

// The assistant's plan (phases of validated steps); the assistant defines it.
struct AgentPlan;

// The shared byte of one request/reply call. Whichever compare-and-swap
// succeeds first decides, and the state never changes again.
class ClaimState {
 public:
  static constexpr std::uint8_t kQueued = 0;
  static constexpr std::uint8_t kClaimed = 1;
  static constexpr std::uint8_t kCancelled = 2;

  // Worker side: Queued -> Claimed.
  bool claim() { return swap_from_queued(kClaimed); }
  // Requester side: Queued -> Cancelled.
  bool cancel() { return swap_from_queued(kCancelled); }
  [[nodiscard]] std::uint8_t load() const { return value_.load(); }

 private:
  bool swap_from_queued(std::uint8_t to) {
    std::uint8_t expected = kQueued;
    return value_.compare_exchange_strong(expected, to);
  }
  std::atomic<std::uint8_t> value_{kQueued};
};
using ClaimRef = std::shared_ptr<ClaimState>;

// ---- reply records ----
struct ImportMediaRpcResult {
  std::string path;
  models::MediaId media;
  friend bool operator==(const ImportMediaRpcResult&, const ImportMediaRpcResult&) = default;
};
struct RelinkMediaRpcResult {
  std::string path;
  models::MediaId media;
  friend bool operator==(const RelinkMediaRpcResult&, const RelinkMediaRpcResult&) = default;
};
struct RelinkFolderRpcResult {
  std::vector<RelinkMediaRpcResult> relinked;  // ascending media id
  friend bool operator==(const RelinkFolderRpcResult&, const RelinkFolderRpcResult&) = default;
};
struct NewProjectRpcResult {
  std::string name;
  std::optional<std::filesystem::path> path;
  std::uint64_t missing_media = 0;
  bool unbound = true;
  friend bool operator==(const NewProjectRpcResult&, const NewProjectRpcResult&) = default;
};
struct OpenProjectRpcResult {
  std::filesystem::path path;
  std::string name;
  std::uint64_t missing_media = 0;
  friend bool operator==(const OpenProjectRpcResult&, const OpenProjectRpcResult&) = default;
};
struct ApplyTemplateRpcResult {
  std::filesystem::path path;
  std::string name;
  std::uint64_t missing_media = 0;
  friend bool operator==(const ApplyTemplateRpcResult&, const ApplyTemplateRpcResult&) = default;
};
struct SaveProjectRpcResult {
  std::filesystem::path path;
  bool dirty = false;
  friend bool operator==(const SaveProjectRpcResult&, const SaveProjectRpcResult&) = default;
};
struct PreviewCacheStats {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  friend bool operator==(const PreviewCacheStats&, const PreviewCacheStats&) = default;
};

template <class T>
using RpcResult = std::expected<T, std::string>;
template <class T>
using RpcReply = core::Sender<RpcResult<T>>;

// How the holder of a maintenance pause lets the worker go on.
enum class ProjectMaintenanceResumeAction : std::uint8_t { Resume = 0, ResumeAndRefreshProxies = 1 };

// One clip of a multi-clip move.
struct GroupMove {
  std::string clip;
  std::string track;
  std::int64_t start = 0;
};

// An export as the dialog asks for it.
struct ExportRequest {
  std::filesystem::path path;
  std::optional<std::uint32_t> height;  // export height in pixels
  std::optional<std::int32_t> fps;      // whole frames per second
};

namespace msg {
// clang-format off
struct RenderFrame { std::int64_t tick = 0; };
struct SetViewport { std::uint32_t width = 0; std::uint32_t height = 0; };
struct Import { std::filesystem::path path; };
struct ImportMediaRpc { std::filesystem::path path; RpcReply<ImportMediaRpcResult> reply; ClaimRef claim; };
struct DropTarget { std::int64_t row = 0; std::int64_t tick = 0; };
struct DropFiles { std::optional<DropTarget> target; std::vector<std::filesystem::path> paths; };
struct BindProxy { std::uint64_t media = 0; std::filesystem::path source; std::filesystem::path proxy; };
struct AddClip { std::string media; std::string track; std::int64_t start = 0; std::int64_t row = 0; bool insert = false; };
struct AddGenerated {
  std::string track; models::Generator generator; std::optional<std::string> effect;
  std::vector<std::pair<std::string, std::string>> animations;
  std::int64_t start = 0; std::int64_t duration = 0; std::int64_t row = 0;
};
struct MoveClip { std::string clip; std::string track; std::int64_t start = 0; std::int64_t row = 0; bool flag = false; };
struct MoveGroup { std::vector<GroupMove> moves; };
struct TrimClip { std::string clip; std::int64_t start = 0; std::int64_t duration = 0; };
struct RemoveClips { std::vector<std::string> clips; };
struct RippleDeleteClips { std::vector<std::string> clips; };
struct ReverseClip { std::string clip; };
struct ExtractAudio { std::string clip; };
struct SetGenerator { std::string clip; models::Generator generator; };
struct CommitShapeSize { std::string clip; float width = 0; float height = 0; };
struct PreviewShapeGenerator { std::string clip; std::int64_t tick = 0; float width = 0; float height = 0; };
struct SetClipSpeed { std::string clip; std::int32_t num = 1; std::int32_t den = 1; bool reversed = false; };
struct SetClipPitch { std::string clip; bool preserve = false; };
struct SetDenoise { std::string clip; bool denoise = false; };
struct SetSpeedCurve { std::string clip; std::optional<models::Param<float>> curve; };
struct SetSpeedCurvePoint { std::string clip; std::uint64_t index = 0; float value = 0; };
struct SetClipAudio { std::string clip; std::uint32_t kind = 0; float a = 0; float b = 0; float c = 0; };
struct DuckUnderVoice { std::string clip; };
struct DetectBeats { std::string clip; };
struct ClearBeats { std::string clip; };
struct SetClipCrop { std::string clip; models::CropRect rect; std::int64_t tick = 0; bool flip_h = false; bool flip_v = false; };
struct SetBlendMode { std::string clip; std::string mode; };
struct SetMotionBlur { std::string clip; models::MotionBlur blur; };
// The inspector's look edits carry what the UI sent; the worker builds the
// whole mask, key or styles from its own copy of the clip, so the UI thread
// never waits for the project.
// A block ("shadow", "glow", "outline", "background") on with its defaults, or off.
struct SetLayerStyles { std::string clip; std::string block; bool on = false; };
struct MaskShape { std::string kind; };  // a mask kind id; "" removes the mask
struct MaskInvert { bool invert = false; };
struct SetMask { std::string clip; std::variant<MaskShape, MaskInvert> change; };
struct ChromaSwitch { bool on = false; };  // on: the default key, whatever the clip had
struct ChromaColour { std::array<std::uint8_t, 3> rgb{}; };
struct SetChroma { std::string clip; std::variant<ChromaSwitch, ChromaColour> change; };
struct SetClipFilter { std::string clip; std::string filter; float intensity = 0; };
struct SetClipLut { std::string clip; std::string lut; float intensity = 0; };
struct SetClipAdjust { std::string clip; models::ColorAdjustments adjust; };
struct SetAgentRules { std::string text; };
struct SetClipAnimation { std::string clip; std::string slot; std::string preset; float speed = 1; float intensity = 1; float stagger = 0; };
struct LookOverride { std::string clip; std::string filter; float intensity = 0; models::ColorAdjustments adjust; std::int64_t tick = 0; };
// One style value (a style key, or "style_shadow_offset_x"/"_y") over the
// clip's own styles: x and y as a parameter key takes them; `colour` tells
// which inspector control sent it, for the refusal lines.
struct StylesOverride { std::string clip; std::string key; float x = 0; float y = 0; bool colour = false; std::int64_t tick = 0; };
struct ClearStylesOverride { std::int64_t tick = 0; };
struct AddEffect { std::string clip; std::string effect; };
struct RemoveEffect { std::string clip; std::uint32_t index = 0; };
struct SetEffectParam { std::string clip; std::uint32_t index = 0; std::string key; models::ParamValue value; };
struct AddTransition { std::string clip; std::string transition; };
struct RemoveTransition { std::string clip; };
struct SetTransition { std::string clip; std::int64_t duration = 0; };
struct SetCanvas { std::int32_t aspect = 0; std::array<std::uint8_t, 3> background{}; };
struct FitClip { std::string clip; std::int64_t tick = 0; bool fill = false; };
struct TransformOverride { std::string clip; models::ClipTransform transform; std::int64_t tick = 0; };
struct BeginTransformGesture { std::string clip; std::int64_t tick = 0; };
struct AbandonTransformGesture {};
struct ClearPreviewOverride { std::int64_t tick = 0; };
struct PreviewTextGenerator { std::string clip; models::Generator generator; std::int64_t tick = 0; };
struct ClearGeneratorOverride { std::int64_t tick = 0; };
struct SetClipTransform { std::string clip; models::ClipTransform transform; std::int64_t tick = 0; };
struct SetParamKeyframe {
  std::string clip; models::ClipParam param; std::int64_t tick = 0; models::ParamValue value;
  models::Easing easing; std::optional<models::SpatialTangents> tangents;
};
struct SetParamKeyframeTangents { std::string clip; std::int64_t tick = 0; std::optional<models::SpatialTangents> tangents; };
struct SetParamConstant { std::string clip; models::ClipParam param; models::ParamValue value; };
struct RemoveParamKeyframe { std::string clip; models::ClipParam param; std::int64_t tick = 0; };
struct MoveParamKeyframe {
  std::string clip; models::ClipParam param; std::int64_t from = 0; std::int64_t to = 0;
  models::ParamValue value; models::Easing easing; std::optional<models::SpatialTangents> tangents;
};
struct ApplyEasingPreset { std::string clip; models::ClipParam param; std::int64_t tick = 0; std::uint32_t preset = 0; };
struct RetimeKeyframes { std::string clip; std::int64_t from = 0; std::int64_t to = 0; };
struct RemoveKeyframesAt { std::string clip; std::int64_t tick = 0; };
struct SplitClip { std::string clip; std::int64_t tick = 0; };
struct AddMarker { std::int64_t tick = 0; std::string label; std::string colour; };
struct RemoveMarker { std::string marker; };
struct SetMarker { std::string marker; std::int64_t tick = 0; std::string label; std::string colour; };
struct RemoveTrack { std::string track; };
struct MoveTrack { std::string track; std::int64_t index = 0; };
struct RenameTrack { std::string track; std::string name; };
struct Undo {};
struct Redo {};
struct CopyClips { std::vector<std::string> clips; };
struct Paste { std::int64_t tick = 0; };
struct DuplicateClips { std::vector<std::string> clips; };
struct UnlinkClips { std::vector<std::string> clips; };
struct SetMainMagnet { bool enabled = true; };
struct SetLinkage { bool enabled = true; };
struct SetTrackFlag { std::string track; std::uint8_t flag = 0; bool value = false; };
struct StartExport { ExportRequest request; };
struct CancelExport {};
struct Save { std::optional<std::filesystem::path> path; };
struct SaveRpc { std::optional<std::filesystem::path> path; RpcReply<SaveProjectRpcResult> reply; ClaimRef claim; };
struct Open { std::filesystem::path path; };
struct OpenRpc { std::filesystem::path path; RpcReply<OpenProjectRpcResult> reply; ClaimRef claim; };
struct RelinkMedia { std::string media; std::filesystem::path path; };
struct RelinkMediaRpc { std::string media; std::filesystem::path path; RpcReply<RelinkMediaRpcResult> reply; ClaimRef claim; };
struct RelinkFolder { std::filesystem::path folder; };
struct RelinkFolderRpc { std::filesystem::path folder; RpcReply<RelinkFolderRpcResult> reply; ClaimRef claim; };
struct RemoveMedia { std::string media; bool with_clips = false; };
struct NewProject {};
struct NewProjectRpc { RpcReply<NewProjectRpcResult> reply; ClaimRef claim; };
struct ApplyTemplate { std::filesystem::path path; std::vector<commands::TemplatePick> picks; };
struct ApplyTemplateRpc {
  std::filesystem::path path; std::vector<commands::TemplatePick> picks;
  RpcReply<ApplyTemplateRpcResult> reply; ClaimRef claim;
};
struct RenameProject { std::string name; };
struct CacheStatsRpc { core::Sender<PreviewCacheStats> reply; ClaimRef claim; };
struct ClearPreviewCacheRpc { core::Sender<PreviewCacheStats> reply; ClaimRef claim; };
struct ProjectMaintenance {
  core::Sender<models::Project> reply; core::Receiver<ProjectMaintenanceResumeAction> resume; ClaimRef claim;
};
// The claim lets a caller that gave up leave the request unanswered.
struct SnapshotProject { core::Sender<models::Project> reply; ClaimRef claim; };
struct AgentApplyPlan { std::shared_ptr<const AgentPlan> plan; core::Sender<std::expected<void, std::string>> reply; };
// clang-format on
}  // namespace msg

struct WorkerMsg {
  using Variant = std::variant<
      msg::RenderFrame, msg::SetViewport, msg::Import, msg::ImportMediaRpc, msg::DropFiles, msg::BindProxy,
      msg::AddClip, msg::AddGenerated, msg::MoveClip, msg::MoveGroup, msg::TrimClip, msg::RemoveClips,
      msg::RippleDeleteClips, msg::ReverseClip, msg::ExtractAudio, msg::SetGenerator, msg::CommitShapeSize,
      msg::PreviewShapeGenerator, msg::SetClipSpeed, msg::SetClipPitch, msg::SetDenoise, msg::SetSpeedCurve,
      msg::SetSpeedCurvePoint, msg::SetClipAudio, msg::DuckUnderVoice, msg::DetectBeats, msg::ClearBeats,
      msg::SetClipCrop, msg::SetBlendMode, msg::SetMotionBlur, msg::SetLayerStyles, msg::SetMask, msg::SetChroma,
      msg::SetClipFilter, msg::SetClipLut, msg::SetClipAdjust, msg::SetAgentRules, msg::SetClipAnimation,
      msg::LookOverride, msg::StylesOverride, msg::ClearStylesOverride, msg::AddEffect, msg::RemoveEffect,
      msg::SetEffectParam, msg::AddTransition, msg::RemoveTransition, msg::SetTransition, msg::SetCanvas, msg::FitClip,
      msg::TransformOverride, msg::BeginTransformGesture, msg::AbandonTransformGesture, msg::ClearPreviewOverride,
      msg::PreviewTextGenerator, msg::ClearGeneratorOverride, msg::SetClipTransform, msg::SetParamKeyframe,
      msg::SetParamKeyframeTangents, msg::SetParamConstant, msg::RemoveParamKeyframe, msg::MoveParamKeyframe,
      msg::ApplyEasingPreset, msg::RetimeKeyframes, msg::RemoveKeyframesAt, msg::SplitClip, msg::AddMarker,
      msg::RemoveMarker, msg::SetMarker, msg::RemoveTrack, msg::MoveTrack, msg::RenameTrack, msg::Undo, msg::Redo,
      msg::CopyClips, msg::Paste, msg::DuplicateClips, msg::UnlinkClips, msg::SetMainMagnet, msg::SetLinkage,
      msg::SetTrackFlag, msg::StartExport, msg::CancelExport, msg::Save, msg::SaveRpc, msg::Open, msg::OpenRpc,
      msg::RelinkMedia, msg::RelinkMediaRpc, msg::RelinkFolder, msg::RelinkFolderRpc, msg::RemoveMedia, msg::NewProject,
      msg::NewProjectRpc, msg::ApplyTemplate, msg::ApplyTemplateRpc, msg::RenameProject, msg::CacheStatsRpc,
      msg::ClearPreviewCacheRpc, msg::ProjectMaintenance, msg::SnapshotProject, msg::AgentApplyPlan>;
  static constexpr std::size_t kCount = std::variant_size_v<Variant>;

  Variant value;

  template <class V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, WorkerMsg> && std::is_constructible_v<Variant, V &&>)
  WorkerMsg(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit from any alternative

  [[nodiscard]] std::size_t index() const { return value.index(); }
  template <class V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value);
  }
  template <class V>
  [[nodiscard]] V* get_if() {
    return std::get_if<V>(&value);
  }
  // "RenderFrame", "SetViewport", ...
  [[nodiscard]] std::string_view name() const { return variant_name(index()); }
  [[nodiscard]] static std::string_view variant_name(std::size_t index);
};
static_assert(WorkerMsg::kCount == 101);

template <class V>
constexpr std::size_t msg_index() {
  constexpr auto find = []<std::size_t... I>(std::index_sequence<I...>) {
    std::size_t found = WorkerMsg::kCount;
    ((std::is_same_v<V, std::variant_alternative_t<I, WorkerMsg::Variant>> ? (found = I, true) : false) || ...);
    return found;
  };
  return find(std::make_index_sequence<WorkerMsg::kCount>{});
}

// How the loop treats a message after dispatching it.
enum class LoopClass : std::uint8_t { Frame, Live, Loop, RenderAfter, Plain };
LoopClass loop_class(const WorkerMsg& message);
// Whether the message asks the loop to render once its queue is empty.
inline bool renders_after(const WorkerMsg& message) { return loop_class(message) == LoopClass::RenderAfter; }
// Statistics, cache clearing, frame requests and maintenance pauses never
// touch the document and leave the autosave deadline alone.
bool rearms_autosave(std::size_t index);

}  // namespace velmora::worker
