#pragma once
// Where the caches live and how much the download cache may hold, resolved
// once at start-up from the settings' storage table.

#include <cstdint>
#include <expected>
#include <string>

#include "velmora/settings/settings.hpp"
#include "velmora/storage/layout.hpp"

namespace velmora::ui {

struct StartupStorage {
  storage::StorageLayout layout;
  std::uint64_t download_quota_bytes = 0;
};

// An unusable layout is logged and the default one used (with the quota the
// settings give); an error when even the default is invalid or the quota
// does not fit in 64 bits of bytes.
std::expected<StartupStorage, std::string> resolve_startup_storage(const settings::StorageSettings& storage);

}  // namespace velmora::ui
