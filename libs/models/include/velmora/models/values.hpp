#pragma once
// The plain values of parameters under the model's names; they are core's so
// that drawing code can use them without the clip model.

#include "velmora/core/values.hpp"

namespace velmora::models {

using core::CropRect;
using core::debug;
using core::Rgba;
using core::Scale2;
using core::Vec2;

}  // namespace velmora::models
