#include "wiring/startup_storage.hpp"

#include "velmora/core/log.hpp"

namespace velmora::ui {

std::expected<StartupStorage, std::string> resolve_startup_storage(const settings::StorageSettings& storage) {
  const std::uint64_t quota_mib = storage.download_quota_mib;
  auto layout = storage::storage_layout(storage);
  if (!layout) {
    core::log::error("velmora_desktop", "invalid cache storage layout; using default cache locations",
                     {{"error", layout.error().message()}});
    layout = storage::storage_layout(settings::StorageSettings{});
    if (!layout) return std::unexpected("default cache storage layout is invalid: " + layout.error().message());
  }
  if (quota_mib >= (std::uint64_t{1} << 44))
    return std::unexpected(std::string("download cache quota exceeds byte range"));
  return StartupStorage{.layout = std::move(*layout), .download_quota_bytes = quota_mib << 20};
}

}  // namespace velmora::ui
