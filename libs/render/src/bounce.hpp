#pragma once
// The bounce-out curve of the entrance presets, in the precision its caller
// samples in (look animations in floats, text clusters in doubles).

namespace velmora::render::detail {

template <class T>
T bounce_out(T f) {
  constexpr T n = T(7.5625);
  constexpr T d = T(2.75);
  if (f < T(1) / d) return n * f * f;
  if (f < T(2) / d) {
    const T t = f - T(1.5) / d;
    return n * t * t + T(0.75);
  }
  if (f < T(2.5) / d) {
    const T t = f - T(2.25) / d;
    return n * t * t + T(0.9375);
  }
  const T t = f - T(2.625) / d;
  return n * t * t + T(0.984375);
}

}  // namespace velmora::render::detail
