#pragma once
// Moving one cache directory: every check first, then one rename, or on
// another filesystem a copy into a temporary sibling that one rename puts in
// place; the caller's persistence step runs once the data is complete at the
// destination, and its failure undoes the move. Only then is the old copy
// removed.

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "velmora/storage/storage_ops.hpp"

namespace velmora::storage {

struct PreparedRelocation {
  std::filesystem::path source;
  std::filesystem::path destination;
};

// The calls of a move that tests replace to reach the roads root cannot make
// fail for real (a rename across filesystems, a removal that fails).
struct MoveSystem {
  // Returns the errno as an error code; empty on success.
  std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)> rename;
  std::function<StorageResult<void>(const std::filesystem::path&)> remove_path;

  [[nodiscard]] static const MoveSystem& real();
};

// Success, or the failure message shown inside PersistFailed.
using PersistStep = std::function<std::expected<void, std::string>()>;

StorageResult<RelocationOutcome> relocate_cache(const std::filesystem::path& source,
                                                const std::filesystem::path& destination,
                                                const IsCancelled& is_cancelled, const PersistStep& persist,
                                                const MoveSystem& system = MoveSystem::real());

StorageResult<PreparedRelocation> prepare_relocation(const std::filesystem::path& source,
                                                     const std::filesystem::path& destination);
StorageResult<void> copy_into_destination(const std::filesystem::path& source, const std::filesystem::path& destination,
                                          const IsCancelled& is_cancelled,
                                          const MoveSystem& system = MoveSystem::real());
StorageResult<std::filesystem::path> create_temporary_sibling(const std::filesystem::path& parent);
StorageResult<void> copy_symlink(const std::filesystem::path& link, const std::filesystem::path& target);
StorageResult<void> rollback_rename(const std::filesystem::path& moved_to, const std::filesystem::path& back_to,
                                    const MoveSystem& system = MoveSystem::real());
StorageResult<void> ensure_destination_absent(const std::filesystem::path& path);
StorageResult<std::filesystem::path> canonicalize_candidate(const std::filesystem::path& path);
[[nodiscard]] bool is_cross_device(const std::error_code& error);

// The last value handed out by the temporary-name counter (0 before the first).
[[nodiscard]] std::uint64_t last_temporary_id();

}  // namespace velmora::storage
