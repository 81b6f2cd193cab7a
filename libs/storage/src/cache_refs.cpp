#include "velmora/storage/cache_refs.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "fs_util.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/storage/drafts.hpp"

namespace velmora::storage {

namespace fs = std::filesystem;
using detail::lstat_path;

namespace {

constexpr std::array<CacheId, 4> kWatched = {CacheId::Download, CacheId::Luts, CacheId::Lottie, CacheId::Templates};

std::vector<std::string> names_of(const fs::path& p) {
  std::vector<std::string> out;
  for (const fs::path& part : p.relative_path()) {
    if (part.empty() || part == ".") continue;
    out.push_back(part.string());
  }
  return out;
}

bool has_parent_component(const fs::path& p) {
  return std::any_of(p.begin(), p.end(), [](const fs::path& c) { return c == ".."; });
}

bool has_nul(const fs::path& p) { return p.native().find('\0') != std::string::npos; }

// Strictly below `root` with a rest of normal names.
bool lies_below(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  return path.size() > root.size() && std::equal(root.begin(), root.end(), path.begin());
}

void saturating_increment(std::uint64_t& n) {
  if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}

}  // namespace

bool ComponentPathLess::operator()(const fs::path& a, const fs::path& b) const {
  if (a.is_absolute() != b.is_absolute()) return !a.is_absolute();
  return names_of(a) < names_of(b);
}

ReferenceGroups empty_reference_groups() {
  ReferenceGroups groups;
  for (CacheId id : kWatched) groups.emplace(id, PathSet{});
  return groups;
}

std::optional<CacheRoots> CacheRoots::from_layout(const StorageLayout& layout) {
  CacheRoots out;
  for (CacheId id : kWatched) {
    auto dir = layout.resolve(id);
    if (!dir) return std::nullopt;
    if (dir->empty() || !dir->is_absolute() || has_nul(*dir) || has_parent_component(*dir) || names_of(*dir).empty()) {
      return std::nullopt;
    }
    out.roots.emplace_back(id, std::move(*dir));
  }
  for (std::size_t i = 0; i < out.roots.size(); ++i) {
    for (std::size_t j = i + 1; j < out.roots.size(); ++j) {
      if (paths_overlap(out.roots[i].second, out.roots[j].second)) return std::nullopt;
    }
  }
  return out;
}

bool ReferenceAccumulator::consider(const CacheRoots& roots, const fs::path& path) {
  if (considered >= limit) {
    truncated = true;
    return false;
  }
  ++considered;
  if (path.empty() || !path.is_absolute() || has_nul(path) || has_parent_component(path)) {
    saturating_increment(rejected);
    return true;
  }
  const auto names = names_of(path);
  for (const auto& [id, root] : roots.roots) {
    if (names == names_of(root)) {
      saturating_increment(rejected);
      return true;
    }
  }
  for (const auto& [id, root] : roots.roots) {
    if (lies_below(names, names_of(root))) {
      groups[id].insert(path);
      return true;
    }
  }
  return true;
}

void analyze_project_into(const models::Project& project, const CacheRoots& roots, ReferenceAccumulator& acc) {
  std::vector<const models::MediaSource*> media;
  media.reserve(project.media.size());
  for (const auto& [id, source] : project.media) media.push_back(&source);
  const ComponentPathLess less;
  std::sort(media.begin(), media.end(), [&](const models::MediaSource* a, const models::MediaSource* b) {
    const fs::path pa(a->path);
    const fs::path pb(b->path);
    if (less(pa, pb)) return true;
    if (less(pb, pa)) return false;
    return a->id < b->id;
  });
  for (const models::MediaSource* m : media) {
    if (!acc.consider(roots, fs::path(m->path))) return;
  }
  for (const models::Track& track : project.timeline.tracks_ordered()) {
    for (const models::Clip* clip : track.clips_ordered()) {
      if (clip->lut && !acc.consider(roots, fs::path(clip->lut->path))) return;
      if (const models::Generator* g = clip->content.generator()) {
        if (const auto* lottie = g->get_if<models::Generator::Lottie>()) {
          if (!acc.consider(roots, fs::path(lottie->path))) return;
        }
      }
    }
  }
}

ProjectReferenceInventory analyze_project_references(const models::Project& project, const StorageLayout& layout) {
  ProjectReferenceInventory out;
  auto roots = CacheRoots::from_layout(layout);
  if (!roots) return out;
  ReferenceAccumulator acc;
  analyze_project_into(project, *roots, acc);
  out.groups = std::move(acc.groups);
  out.considered = acc.considered;
  out.rejected = acc.rejected;
  out.truncated = acc.truncated;
  out.roots_valid = true;
  return out;
}

SavedReferenceInventory scan_saved_draft_references(const fs::path& drafts_root, const StorageLayout& layout) {
  SavedReferenceInventory out;
  auto roots = CacheRoots::from_layout(layout);
  if (!roots) return out;
  out.roots_valid = true;
  ReferenceAccumulator acc;
  const auto finish = [&] {
    out.groups = std::move(acc.groups);
    out.considered = acc.considered;
    out.rejected = acc.rejected;
    out.truncated = acc.truncated;
    return out;
  };

  const auto root_meta = lstat_path(drafts_root);
  if (root_meta.error == 0 && !root_meta.meta) return finish();
  if (root_meta.error != 0 || !root_meta.meta->is_dir()) {
    out.unreadable = 1;
    return finish();
  }
  auto listing = detail::list_directory(drafts_root);
  if (listing.open_error) {
    out.unreadable = 1;
    return finish();
  }
  // An entry that could not be taken from the listing is unknown: it may be
  // a draft, so the inventory cannot be complete.
  if (listing.entry_error) saturating_increment(out.unreadable);

  std::uint64_t taken = 0;
  for (const fs::path& entry : listing.entries) {
    if (taken == kDraftEntryLimit) {
      out.entry_limit_reached = true;
      saturating_increment(out.unreadable);
      break;
    }
    ++taken;
    saturating_increment(out.drafts_seen);
    const std::string name = entry.filename().string();
    // What the drafts lister never shows as a project is no project: its
    // tombstones, temporary and backup files, and stray entries.
    if (!core::json::is_valid_utf8(name) || name.starts_with(".velmora-delete-") || !is_valid_draft_id(name)) {
      continue;
    }
    const auto entry_meta = lstat_path(entry);
    if (entry_meta.error != 0) {
      saturating_increment(out.unreadable);
      continue;
    }
    if (!entry_meta.meta || !entry_meta.meta->is_dir()) continue;
    const fs::path project_file = entry / "project.velmora";
    const auto file_meta = lstat_path(project_file);
    if (file_meta.error != 0) {
      saturating_increment(out.unreadable);
      continue;
    }
    if (!file_meta.meta || !file_meta.meta->is_regular()) continue;  // an empty or half-made slot
    const std::uint64_t size = file_meta.meta->size;
    if (size > kDraftByteBudget || out.bytes_read > kDraftByteBudget - size) {
      out.byte_budget_exceeded = true;
      saturating_increment(out.unreadable);
      continue;
    }
    out.bytes_read += size;
    auto project = models::project_file::load_from_file(project_file);
    if (!project) {
      saturating_increment(out.unreadable);
      continue;
    }
    saturating_increment(out.projects_scanned);
    analyze_project_into(*project, *roots, acc);
    if (acc.truncated) break;
  }
  return finish();
}

}  // namespace velmora::storage
