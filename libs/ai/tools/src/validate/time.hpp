#pragma once
// Seconds from the model become ticks at the timeline's (or a media file's)
// rate; keyframe positions, values and tangents become the model's values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "velmora/ai/tools/records.hpp"
#include "velmora/ai/tools/rejection.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/param_keyframe.hpp"
#include "velmora/models/project.hpp"

namespace velmora::ai::validation {

// The largest tick count a 64-bit float holds exactly.
inline constexpr double kMaxTicks = 9007199254740992.0;

// a + b, held at the ends of the range instead of wrapping (clips read from a
// file may lie anywhere).
std::int64_t saturating_add(std::int64_t a, std::int64_t b);

// ticks x den / num in seconds, den / num taken first; 0 when num is 0.
double ticks_to_seconds(std::int64_t ticks, core::Rational rate);

Checked<std::int64_t> seconds_to_ticks(core::Rational rate, std::string_view label, double seconds);
Checked<core::RationalTime> timeline_time(const models::Project& project, std::string_view label, double seconds);
Checked<core::TimeRange> timeline_range(const models::Project& project, double start, double duration);
Checked<void> require_non_negative(std::string_view label, double seconds);

struct MediaPlacement {
  core::TimeRange source;    // at the media's rate
  core::RationalTime start;  // at the timeline's rate
};
Checked<MediaPlacement> media_placement(const models::Project& project, const models::MediaSource& media,
                                        std::string_view start_label, double source_start, double source_duration,
                                        double start);

// An absolute timeline position inside the clip.
Checked<core::RationalTime> keyframe_position(const models::Project& project, const models::Clip& clip, double at);

using WirePair = std::array<double, 2>;
Checked<std::optional<models::SpatialTangents>> spatial_tangents(const std::optional<WirePair>& out,
                                                                 const std::optional<WirePair>& in, bool on_position);

// Checks an easing the wire named and reports it with the lead-in.
Checked<models::Easing> checked_easing(models::Easing easing);

// What a value argument addresses: a model parameter, or an effect parameter by
// chain index and catalogue key (resolved against the clip).
struct EffectParamRef {
  std::uint32_t index = 0;
  std::string_view name;
};
using ParamTarget = std::variant<models::ClipParam, EffectParamRef>;

struct ValueArgs {
  std::optional<double> value;
  std::optional<WirePair> position;
  std::optional<std::array<std::uint8_t, 4>> rgba;
  std::optional<std::array<double, 4>> rect;
};

// A model address for every selector but an effect's, which stays a reference.
ParamTarget param_target(const wire::WireClipParam& param);
bool addresses_position(const wire::WireClipParam& param);

// The model's easing for the wire's (linear when absent), checked.
Checked<models::Easing> easing(const std::optional<wire::WireEasing>& sent);

// The value in the form the addressed parameter takes.
Checked<models::ParamValue> param_value(const models::Clip& clip, std::uint64_t sent, const ParamTarget& target,
                                        const ValueArgs& args);

}  // namespace velmora::ai::validation
