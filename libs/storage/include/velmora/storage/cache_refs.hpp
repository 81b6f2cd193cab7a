#pragma once
// Inventories of the files inside the download, LUT, Lottie and template
// caches that projects reference: for the open project and for every saved
// draft. An inventory never fails; it says whether it is complete, and the
// destructive operations refuse when it is not.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "velmora/storage/cache_table.hpp"

namespace velmora::models {
class Project;
}

namespace velmora::storage {

// Component by component, each compared as bytes; "." and repeated or
// trailing separators do not count.
struct ComponentPathLess {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const;
};
using PathSet = std::set<std::filesystem::path, ComponentPathLess>;
using ReferenceGroups = std::map<CacheId, PathSet>;

inline constexpr std::uint64_t kReferenceLimit = 100'000;
inline constexpr std::uint64_t kDraftEntryLimit = 10'000;
inline constexpr std::uint64_t kDraftByteBudget = 268'435'456;

// Download, Luts, Lottie and Templates, each with an empty set.
[[nodiscard]] ReferenceGroups empty_reference_groups();

struct CacheRoots {
  std::vector<std::pair<CacheId, std::filesystem::path>> roots;
  static std::optional<CacheRoots> from_layout(const StorageLayout& layout);
};

struct ReferenceAccumulator {
  ReferenceGroups groups = empty_reference_groups();
  std::uint64_t limit = kReferenceLimit;
  std::uint64_t considered = 0;
  std::uint64_t rejected = 0;
  bool truncated = false;

  // False once the limit was reached: the caller stops feeding paths.
  bool consider(const CacheRoots& roots, const std::filesystem::path& path);
};

struct ProjectReferenceInventory {
  ReferenceGroups groups = empty_reference_groups();
  std::uint64_t considered = 0;
  std::uint64_t rejected = 0;
  bool truncated = false;
  bool roots_valid = false;
  [[nodiscard]] bool complete() const { return roots_valid && rejected == 0 && !truncated; }
};

struct SavedReferenceInventory {
  std::uint64_t drafts_seen = 0;
  std::uint64_t projects_scanned = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t unreadable = 0;
  ReferenceGroups groups = empty_reference_groups();
  std::uint64_t considered = 0;
  std::uint64_t rejected = 0;
  bool truncated = false;
  bool roots_valid = false;
  bool entry_limit_reached = false;
  bool byte_budget_exceeded = false;
  [[nodiscard]] bool complete() const {
    return roots_valid && rejected == 0 && !truncated && unreadable == 0 && !entry_limit_reached &&
           !byte_budget_exceeded;
  }
};

void analyze_project_into(const models::Project& project, const CacheRoots& roots, ReferenceAccumulator& accumulator);
[[nodiscard]] ProjectReferenceInventory analyze_project_references(const models::Project& project,
                                                                   const StorageLayout& layout);
// Entries the drafts lister would not show (tombstones, temporary and backup
// files, names that are no draft id, links, slots without "project.velmora")
// are skipped; a present project file that cannot be read or parsed, or an
// entry that cannot be examined, makes the inventory incomplete.
[[nodiscard]] SavedReferenceInventory scan_saved_draft_references(const std::filesystem::path& drafts_root,
                                                                  const StorageLayout& layout);

}  // namespace velmora::storage
