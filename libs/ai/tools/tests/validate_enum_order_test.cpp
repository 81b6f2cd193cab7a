// The validation converts wire enumerations to the model's by position; both
// sides must list the same members in the same order.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "velmora/ai/tools/names.hpp"
#include "velmora/ai/tools/records.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/clip_param.hpp"
#include "velmora/models/look.hpp"
#include "velmora/models/mask.hpp"

namespace velmora::ai::validation::testing {
namespace {

// Every member of Wire (count of them) names the model member at its position.
template <typename Wire, typename Model, typename WireName, typename ModelName>
void expect_same_order(std::size_t count, WireName wire_name, ModelName model_name) {
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(std::string(wire_name(static_cast<Wire>(i))), std::string(model_name(static_cast<Model>(i))))
        << "member " << i;
  }
}

TEST(ValidateEnumOrder, WireAndModelListTheSameMembers) {
  namespace w = wire;
  const auto wv = [](auto v) { return w::variant_name(v); };
  const auto wn = [](auto v) { return w::wire_name(v); };
  const auto md = [](auto v) { return models::debug_name(v); };
  expect_same_order<w::WireShapeParam, models::ShapeParam>(7, wv, md);
  expect_same_order<w::WireTextParam, models::TextParam>(11, wv, md);
  expect_same_order<w::WireLookParam, models::LookParam>(20, wv, md);
  expect_same_order<w::WireStyleParam, models::StyleParam>(11, wv, md);
  expect_same_order<w::look::WireBlendMode, models::BlendMode>(13, wn, models::blend_mode_id);
  expect_same_order<w::look::WireMaskKind, models::MaskKind>(6, wn, models::mask_kind_id);
  expect_same_order<w::look::WireStabilizeLevel, models::StabilizeLevel>(3, wn, models::stabilize_level_id);
  expect_same_order<w::look::WireAudioRole, models::AudioRole>(4, wn, models::audio_role_id);
  const auto slot = [](models::AnimationKind k) {
    std::string name(models::debug_name(k));
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
  };
  expect_same_order<w::look::WireAnimationSlot, models::AnimationKind>(3, wn, slot);
}

}  // namespace
}  // namespace velmora::ai::validation::testing
