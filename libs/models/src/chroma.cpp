#include "velmora/models/chroma.hpp"

#include <fmt/format.h>

#include "velmora/models/look.hpp"

namespace velmora::models {

std::expected<void, ModelError> ChromaKey::validate() const {
  if (auto ok = validate_unit_param("chroma strength", strength); !ok) return ok;
  return validate_unit_param("chroma shadow", shadow);
}

float ChromaKey::strength_at(double tick) const { return sample_within(strength, tick, 0.0F, 1.0F); }
float ChromaKey::shadow_at(double tick) const { return sample_within(shadow, tick, 0.0F, 1.0F); }

Param<float>* ChromaKey::param(LookParam address) {
  return const_cast<Param<float>*>(static_cast<const ChromaKey&>(*this).param(address));
}

const Param<float>* ChromaKey::param(LookParam address) const {
  switch (address) {
    case LookParam::ChromaStrength: return &strength;
    case LookParam::ChromaShadow: return &shadow;
    case LookParam::FilterIntensity:
    case LookParam::LutIntensity:
    case LookParam::AdjustBrightness:
    case LookParam::AdjustContrast:
    case LookParam::AdjustSaturation:
    case LookParam::AdjustExposure:
    case LookParam::AdjustTemperature:
    case LookParam::AdjustTint:
    case LookParam::AdjustHue:
    case LookParam::AdjustHighlights:
    case LookParam::AdjustShadows:
    case LookParam::AdjustSharpness:
    case LookParam::AdjustVignette:
    case LookParam::MaskFeather:
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness: break;
  }
  return nullptr;
}

std::expected<void, ModelError> ChromaKey::shift_ticks(std::int64_t delta) {
  return shift_ticks_together(delta, strength, shadow);
}

std::string ChromaKey::debug() const {
  return fmt::format("ChromaKey {{ rgb: [{}, {}, {}], strength: {}, shadow: {} }}", rgb[0], rgb[1], rgb[2],
                     strength.debug(), shadow.debug());
}

}  // namespace velmora::models
