#pragma once
// Edits that replace one group of fields of one clip: its look, transform and
// crop, audio settings, retiming, content and template marks, and clearing its
// beats. The project operation checks and writes; the engine side only keeps
// what the edit replaced. Each undo step holds the replaced fields of the one
// clip, never the whole clip or anything else of the project.

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "action/edit/refusals.hpp"
#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/animation.hpp"
#include "velmora/models/chroma.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"
#include "velmora/models/motion_blur.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/styles.hpp"
#include "velmora/models/template_marks.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/models/values.hpp"

namespace velmora::engine::edit {

namespace detail {
template <class Member>
struct ClipFieldType;
template <class T>
struct ClipFieldType<T models::Clip::*> {
  using type = T;
};
}  // namespace detail

// Writes stored values into the named fields of one clip and hands back an
// action holding the values it replaced, so undo and redo swap the two sets.
// `Fields` are pointers to members of Clip, e.g. &Clip::speed.
template <auto... Fields>
class ReplaceClipFieldsAction final : public EditAction {
 public:
  using Values = std::tuple<typename detail::ClipFieldType<decltype(Fields)>::type...>;

  ReplaceClipFieldsAction(models::ClipId clip, Values values) : clip_(clip), values_(std::move(values)) {}

  // The fields as `clip` holds them now.
  static std::unique_ptr<ReplaceClipFieldsAction> of(const models::Clip& clip) {
    return std::make_unique<ReplaceClipFieldsAction>(clip.id, Values{clip.*Fields...});
  }

  // Fails only when the clip is gone.
  ActionResult apply(EditContext& context) override {
    models::Clip* target = context.project.timeline.clip_mut(clip_);
    if (target == nullptr) return std::unexpected(unknown_clip(clip_));
    Values replaced{std::move(target->*Fields)...};
    std::apply([target](auto&... values) { ((target->*Fields = std::move(values)), ...); }, values_);
    return std::make_unique<ReplaceClipFieldsAction>(clip_, std::move(replaced));
  }

  [[nodiscard]] models::ClipId clip() const { return clip_; }
  [[nodiscard]] const Values& values() const { return values_; }

 private:
  models::ClipId clip_;
  Values values_;
};

// Stores a beat list on a media clip (kept to the source range, sorted and
// distinct) and hands back the list it replaced.
class SetClipBeatsAction final : public EditAction {
 public:
  SetClipBeatsAction(std::vector<std::int64_t> beats, models::ClipId clip) : beats_(std::move(beats)), clip_(clip) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] const std::vector<std::int64_t>& beats() const { return beats_; }
  [[nodiscard]] models::ClipId clip() const { return clip_; }

 private:
  std::vector<std::int64_t> beats_;
  models::ClipId clip_;
};

// Every operation below refuses an unknown clip before checking any value,
// then runs the project's own checks; a refusal changes nothing. An absent
// optional value clears the field.

namespace set_look {
ActionResult set_chroma(EditContext& context, models::ClipId clip, std::optional<models::ChromaKey> chroma);
ActionResult set_filter(EditContext& context, models::ClipId clip, std::optional<models::Filter> filter);
// Setting an entrance or exit animation clears the whole-clip one, and the
// reverse; the undo step restores all three slots.
ActionResult set_animation(EditContext& context, models::ClipId clip, models::AnimationKind slot,
                           std::optional<models::AnimationRef> animation);
ActionResult set_stabilize(EditContext& context, models::ClipId clip, std::optional<models::StabilizeLevel> level);
ActionResult set_audio_role(EditContext& context, models::ClipId clip, std::optional<models::AudioRole> role);
ActionResult set_blend_mode(EditContext& context, models::ClipId clip, models::BlendMode mode);
ActionResult set_adjustments(EditContext& context, models::ClipId clip, models::ColorAdjustments adjust);
ActionResult set_motion_blur(EditContext& context, models::ClipId clip, models::MotionBlur motion_blur);
ActionResult set_layer_styles(EditContext& context, models::ClipId clip, models::LayerStyles styles);
ActionResult set_lut(EditContext& context, models::ClipId clip, std::optional<models::Lut> lut);
ActionResult set_mask(EditContext& context, models::ClipId clip, std::optional<models::Mask> mask);
}  // namespace set_look

namespace set_transform {
// With `at` (a timeline time), keyframed properties are keyed there and
// constant ones take the value; without it all become constants.
ActionResult execute(EditContext& context, models::ClipId clip, models::ClipTransform transform,
                     std::optional<core::RationalTime> at);
}  // namespace set_transform

namespace set_crop {
ActionResult set_crop(EditContext& context, models::ClipId clip, models::CropRect rect, bool flip_h, bool flip_v,
                      std::optional<core::RationalTime> at);
}  // namespace set_crop

namespace set_audio {
// Without `volume` the clip's volume, keyframes included, stays.
ActionResult set_audio(EditContext& context, models::ClipId clip, std::optional<float> volume,
                       core::RationalTime fade_in, core::RationalTime fade_out);
}  // namespace set_audio

namespace set_pitch {
ActionResult set_pitch(EditContext& context, models::ClipId clip, bool preserve_pitch);
}  // namespace set_pitch

namespace set_denoise {
ActionResult set_denoise(EditContext& context, models::ClipId clip, bool denoise);
}  // namespace set_denoise

// Retiming changes the clip's length (its start stays), so both are run
// under the dispatcher's transition guard.
namespace set_speed {
ActionResult set_speed(EditContext& context, models::ClipId clip, core::Rational speed, bool reversed);
}  // namespace set_speed

namespace set_speed_curve {
ActionResult set_speed_curve(EditContext& context, models::ClipId clip, std::optional<models::Param<float>> curve);
}  // namespace set_speed_curve

namespace set_generator {
ActionResult execute(EditContext& context, models::ClipId clip, models::Generator generator);
}  // namespace set_generator

namespace set_clip_media {
// `source` is in the media's own ticks.
ActionResult execute(EditContext& context, models::ClipId clip, models::MediaId media, core::TimeRange source);
}  // namespace set_clip_media

namespace template_marks {
ActionResult set_replaceable(EditContext& context, models::ClipId clip, std::optional<models::Replaceable> slot);
ActionResult set_text_editable(EditContext& context, models::ClipId clip, bool editable);
}  // namespace template_marks

namespace clip_beats {
// The undo step brings the former beats back, in their stored normal form.
ActionResult clear(EditContext& context, models::ClipId clip);
}  // namespace clip_beats

}  // namespace velmora::engine::edit
