// Speed, pitch, denoise and speed ramps, over the link group while linkage is on.

#include <algorithm>
#include <cmath>

#include "velmora/core/log.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/handlers_frame.hpp"

namespace velmora::worker {
namespace {

struct RetimeWording {
  std::string_view operation;  // for the unparsable line
  std::string_view failure;    // "set clip speed failed: {}"
  std::string_view done;
};

// One command per member as one undo step; `fields` are the success line's
// own fields after `clip_id`.
template <class MakeCommand>
void retime_group(engine::Engine& engine, UiSink& ui, const std::string& clip, bool linkage, const RetimeWording& words,
                  MakeCommand make, std::vector<core::log::Field> fields) {
  auto id = read_id<models::ClipId>(clip, words.operation, kClipRetimeTarget);
  if (!id) return;
  const std::vector<models::ClipId> members = linkage ? link_group_ids(engine, *id) : std::vector{*id};
  UndoGroup group(engine);
  for (models::ClipId member : members) {
    if (auto done = engine.apply(make(member)); !done) {
      core::log::error(kClipRetimeTarget, fmt::format(fmt::runtime(words.failure), done.error().message()),
                       {{"clip_id", member}});
      group.rollback();
      publish_projection(engine, ui);
      return;
    }
  }
  group.commit();
  fields.insert(fields.begin(), core::log::Field{"clip_id", *id});
  fields.emplace_back("clips", members.size());
  core::log::emit(core::log::Level::Info, kClipRetimeTarget, words.done, fields);
  publish_projection(engine, ui);
}
}  // namespace

float clamp_ramp_speed(float value) {
  if (std::isnan(value)) return kMinRampSpeed;
  return std::clamp(value, kMinRampSpeed, kMaxRampSpeed);
}

void set_clip_speed_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, std::int32_t num,
                                std::int32_t den, bool reversed, bool linkage) {
  retime_group(engine, ui, clip, linkage, {"set-clip-speed", "set clip speed failed: {}", "retimed clip"},
               [&](models::ClipId member) {
                 return commands::EditCommand::SetClipSpeed{member, core::Rational{num, den}, reversed};
               },
               {{"num", num}, {"den", den}, {"reversed", reversed}});
}

void set_clip_pitch_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool preserve,
                                bool linkage) {
  retime_group(engine, ui, clip, linkage, {"set-clip-pitch", "set clip pitch failed: {}", "set clip pitch"},
               [&](models::ClipId member) {
                 return commands::EditCommand::SetClipPitch{member, preserve};
               },
               {{"preserve", preserve}});
}

void set_denoise_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, bool denoise, bool linkage) {
  retime_group(engine, ui, clip, linkage, {"set-denoise", "set denoise failed: {}", "set denoise"},
               [&](models::ClipId member) {
                 return commands::EditCommand::SetDenoise{member, denoise};
               },
               {{"denoise", denoise}});
}

void set_speed_curve_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip,
                                 const std::optional<models::Param<float>>& curve, bool linkage) {
  const std::size_t points = curve ? curve->keyframes().size() : 0;
  retime_group(engine, ui, clip, linkage, {"set-speed-curve", "set speed curve failed: {}", "set speed ramp"},
               [&](models::ClipId member) {
                 return commands::EditCommand::SetSpeedCurve{member, curve};
               },
               {{"points", points}});
}

void set_speed_curve_point_and_publish(engine::Engine& engine, UiSink& ui, const std::string& clip, std::uint64_t index,
                                       bool linkage, float value) {
  auto id = read_id<models::ClipId>(clip, "set-speed-curve-point", kClipRetimeTarget);
  if (!id) return;
  const models::Clip* c = engine.project().clip(*id);
  if (c == nullptr) {
    core::log::error(kClipRetimeTarget, "set-speed-curve-point ignored: unknown clip", {{"clip_id", *id}});
    return;
  }
  const auto keyframes = c->speed_curve.keyframes();
  if (c->speed_curve.is_constant() || index >= keyframes.size()) {
    core::log::warn(kClipRetimeTarget, "set-speed-curve-point ignored: index out of range",
                    {{"clip_id", *id}, {"index", index}});
    return;
  }
  models::Param<float> edited = c->speed_curve;
  const models::Keyframe<float>& point = keyframes[index];
  edited.set_keyframe(point.tick, clamp_ramp_speed(value), point.easing);
  set_speed_curve_and_publish(engine, ui, clip, edited, linkage);
}

}  // namespace velmora::worker
