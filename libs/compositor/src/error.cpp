// Display texts of the compositor's error.

#include "velmora/compositor/error.hpp"

#include <fmt/format.h>

#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

CompositorError CompositorError::gpu(const gpu::GpuError& error) { return compositor_error::Gpu{error.message()}; }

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
        } else if constexpr (std::is_same_v<T, BufferMap>) {
          return "GPU buffer map failed";
        } else {
          return fmt::format("GPU operation failed: {}", e.message);
        }
      },
      value_);
}

}  // namespace velmora::compositor
