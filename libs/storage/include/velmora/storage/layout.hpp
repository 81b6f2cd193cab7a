#pragma once
// Where the application keeps its files: the per-user data folder and the
// storage layout built from the settings at start-up. The cache table and
// the layout type itself live in cache_table.hpp.

#include <expected>
#include <filesystem>

#include "velmora/settings/settings.hpp"
#include "velmora/storage/cache_table.hpp"

namespace velmora::storage {

// The per-user data folder: the XDG data home, else the home folder, else the
// temporary folder, joined with "Velmora". Not created here.
std::filesystem::path data_dir();

// This user's drafts folder, settings folder and home folder (empty when
// unknown).
UserFolders user_folders();

// The layout from the settings' storage table: the root (or data_dir()), then
// each override in cache order, then the check that no cache swallows one of
// the user's folders; the first refusal is the result.
StorageResult<StorageLayout> storage_layout(const settings::StorageSettings& storage);
StorageResult<StorageLayout> storage_layout(const settings::StorageSettings& storage,
                                            const std::filesystem::path& default_root, const UserFolders& folders);

}  // namespace velmora::storage
