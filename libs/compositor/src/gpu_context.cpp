// The headless GPU context.

#include "velmora/compositor/gpu_context.hpp"

#include <fmt/format.h>

namespace velmora::compositor {

namespace gpu {

std::expected<GpuContext, CompositorError> GpuContext::new_headless_blocking() {
  return new_headless_with(Backends::All);
}

std::expected<GpuContext, CompositorError> GpuContext::new_headless_with(Backends backends) {
  Instance instance(InstanceDescriptor{backends});
  auto adapter = instance.request_adapter({PowerPreference::HighPerformance, false});
  if (!adapter) return std::unexpected(CompositorError::no_adapter(adapter.error().message()));
  DeviceDescriptor desc;
  desc.label = "velmora-compositor";
  desc.required_features = adapter->features() & Features::TextureFormatNv12;
  desc.required_limits = adapter->limits();
  auto device = adapter->request_device(desc);
  if (!device) return std::unexpected(CompositorError::request_device(device.error().message()));
  auto queue = device->queue();
  return GpuContext{std::move(instance), std::move(*adapter), std::move(*device), std::move(queue)};
}

}  // namespace gpu
}  // namespace velmora::compositor
