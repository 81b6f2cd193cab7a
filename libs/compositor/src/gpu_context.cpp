// The headless GPU context and the compositor's error texts.

#include "velmora/compositor/gpu_context.hpp"

#include <fmt/format.h>

namespace velmora::compositor {

std::string CompositorError::message() const {
  using namespace compositor_error;
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, NoAdapter>) {
          return fmt::format("no GPU adapter available: {}", e.message);
        } else if constexpr (std::is_same_v<T, RequestDevice>) {
          return fmt::format("failed to request GPU device: {}", e.message);
        } else if constexpr (std::is_same_v<T, InvalidDimensions>) {
          return fmt::format("invalid canvas dimensions: {}x{}", e.width, e.height);
        } else if constexpr (std::is_same_v<T, UnsupportedFormat>) {
          return fmt::format("unsupported frame format: {}", e.message);
        } else if constexpr (std::is_same_v<T, MalformedFrame>) {
          return fmt::format("malformed frame: {}", e.message);
        } else {
          return "GPU buffer map failed";
        }
      },
      value_);
}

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
