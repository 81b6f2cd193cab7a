#pragma once
// The headless GPU context every renderer owns.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "velmora/compositor/error.hpp"
#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

namespace gpu {

// The headless GPU device of one renderer: four shared handles, used by one
// thread at a time (the thread that created it, see gpu.hpp).
struct GpuContext {
  Instance instance;
  Adapter adapter;
  Device device;
  Queue queue;

  // new_headless_with every back end the layer offers. EGL answers adapter and
  // device requests synchronously, so this returns when the device is ready.
  static std::expected<GpuContext, CompositorError> new_headless_blocking();
  // An instance on `backends`, the high-performance adapter, and the device
  // "velmora-compositor" with the adapter's own limits and, of the optional
  // features, only NV12 textures when offered.
  static std::expected<GpuContext, CompositorError> new_headless_with(Backends backends);
};

}  // namespace gpu
}  // namespace velmora::compositor
