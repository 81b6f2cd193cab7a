#include "velmora/storage/layout.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "velmora/storage/drafts.hpp"

namespace velmora::storage {

namespace {

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

std::filesystem::path temp_dir() {
  std::error_code ignored;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  return temp.empty() ? std::filesystem::path("/tmp") : temp;
}

}  // namespace

std::filesystem::path data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "Velmora";
  }
  if (auto home = home_dir()) return *home / ".local" / "share" / "Velmora";
  return temp_dir() / "Velmora";
}

UserFolders user_folders() {
  UserFolders folders;
  folders.drafts_root = root_dir();
  folders.settings_dir = settings::default_config_path().parent_path();
  if (auto home = home_dir()) folders.home = *home;
  return folders;
}

StorageResult<StorageLayout> storage_layout(const settings::StorageSettings& storage) {
  return storage_layout(storage, data_dir(), user_folders());
}

StorageResult<StorageLayout> storage_layout(const settings::StorageSettings& storage,
                                            const std::filesystem::path& default_root, const UserFolders& folders) {
  auto layout = StorageLayout::create(storage.root.value_or(default_root));
  if (!layout) return layout;
  static constexpr std::array<CacheId, 8> kOverridden = {CacheId::Proxies,  CacheId::Analysis, CacheId::AiModels,
                                                         CacheId::Download, CacheId::Catalog,  CacheId::Luts,
                                                         CacheId::Lottie,   CacheId::Templates};
  for (std::size_t k = 0; k < kOverridden.size(); ++k) {
    if (const auto& path = settings::override_slot(storage.paths, k)) {
      if (auto set = layout->set_override(kOverridden[k], *path); !set) return std::unexpected(set.error());
    }
  }
  if (auto ok = ensure_layout_spares_user_folders(*layout, folders); !ok) return std::unexpected(ok.error());
  return layout;
}

}  // namespace velmora::storage
