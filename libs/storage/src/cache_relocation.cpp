// Moving one disk cache while the program runs: data, settings file, shared
// layout and (for downloads) the live download cache change together, or
// none of them does.

#include <utility>

#include <fmt/format.h>

#include "fs_util.hpp"
#include "velmora/core/log.hpp"
#include "velmora/storage/cache_registry.hpp"

namespace velmora::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "velmora_storage::cache_registry::registry";

struct ClassifiedOutcome {
  RelocationOutcome outcome;
  std::optional<std::string> cleanup_warning;
};

// Prepared before the transition; filled while it runs.
struct RelocationContext {
  CacheId id;
  fs::path source;
  fs::path destination;
  std::unique_ptr<ProjectMaintenanceGuard> guard;
  const CacheRegistryParts* parts;
  const CancelFlag* cancel;
  fs::path settings_file;
  std::unique_ptr<StorageSettingsEdit> settings;
  std::optional<ClassifiedOutcome> outcome;
};

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(bounded_message(text)); }

CacheResult<ClassifiedOutcome> classify_relocation_result(StorageResult<RelocationOutcome> result) {
  if (result) return ClassifiedOutcome{*result, std::nullopt};
  if (result.error().kind() == StorageErrorKind::OldCacheCleanupFailed && result.error().outcome()) {
    return ClassifiedOutcome{*result.error().outcome(),
                             bounded_message(fmt::format("cache relocation committed, but old-copy cleanup did not "
                                                         "finish: {}",
                                                         result.error().message()))};
  }
  return fail(fmt::format("cache filesystem relocation failed: {}", result.error().message()));
}

CacheResult<void> persist_relocation_settings(RelocationContext& ctx) {
  auto saved = ctx.settings->save(ctx.settings_file);
  if (!saved) return std::unexpected(std::string("storage settings could not be saved"));
  return {};
}

CacheResult<ClassifiedOutcome> move_directory(RelocationContext& ctx, const fs::path& source) {
  if (auto r = ensure_relocation_source_exists(source); !r) return std::unexpected(r.error());
  auto moved = relocate_cache(
      source, ctx.destination, [&] { return ctx.cancel->load(); },
      [&]() -> std::expected<void, std::string> { return persist_relocation_settings(ctx); }, ctx.parts->move_system);
  return classify_relocation_result(std::move(moved));
}

CacheResult<ClassifiedOutcome> relocate_disk_root(RelocationContext& ctx) {
  if (ctx.cancel->load()) return fail("cancelled before creating the cache source");
  return move_directory(ctx, ctx.source);
}

CacheResult<ClassifiedOutcome> relocate_download_root(RelocationContext& ctx) {
  std::optional<ClassifiedOutcome> outcome;
  auto switched = ctx.parts->downloads->switch_root(
      ctx.destination, [&](const fs::path& current, const fs::path& next) -> std::expected<void, std::string> {
        if (!same_components(current, ctx.source) || !same_components(next, ctx.destination)) {
          return fail("download cache root changed before relocation");
        }
        if (ctx.cancel->load()) return fail("cancelled before creating the cache source");
        auto moved = move_directory(ctx, current);
        if (!moved) return std::unexpected(moved.error());
        outcome = std::move(*moved);
        return {};
      });
  if (!switched) return fail(fmt::format("download cache root could not be switched: {}", switched.error().message()));
  return std::move(*outcome);
}

CacheResult<void> relocation_operation(RelocationContext& ctx, const StorageLayout& current,
                                       const StorageLayout& candidate) {
  if (auto r = candidate.validate_filesystem(); !r) {
    return std::unexpected(bounded_error("cache relocation layout failed filesystem validation", r.error().message()));
  }
  auto guard = ctx.parts->worker->begin_project_maintenance_with_cancel(*ctx.cancel);
  if (!guard) return fail(fmt::format("project maintenance could not begin: {}", guard.error()));
  ctx.guard = std::move(*guard);
  if (ctx.cancel->load()) return fail("cancelled before inventorying project references");
  const SavedReferenceInventory saved = scan_saved_draft_references(ctx.parts->folders.drafts_root, current);
  if (ctx.cancel->load()) return fail("cancelled while inventorying project references");
  const ProjectReferenceInventory open = analyze_project_references(ctx.guard->project(), current);
  if (auto r = validate_relocation_references(ctx.id, saved, open); !r) return r;
  if (ctx.cancel->load()) return fail("cancelled before moving the cache");
  auto outcome = ctx.id == CacheId::Download ? relocate_download_root(ctx) : relocate_disk_root(ctx);
  if (!outcome) return std::unexpected(outcome.error());
  ctx.outcome = std::move(*outcome);
  return {};
}

}  // namespace

CacheResult<void> ensure_cache_can_be_relocated(CacheId id) {
  const CacheDescriptor& row = descriptor(id);
  if (row.kind == CacheKind::Memory) return fail("memory cache cannot be relocated");
  if (row.tier == CacheTier::UserData) return fail("user data cannot be relocated through the cache registry");
  return {};
}

CacheResult<void> validate_relocation_paths(const fs::path& source, const fs::path& destination) {
  if (paths_overlap(source, destination)) return fail("cache relocation source and destination must not overlap");
  return {};
}

CacheResult<void> validate_relocation_destination(const fs::path& destination) {
  const auto st = detail::lstat_path(destination);
  if (st.error != 0) return fail("cache relocation destination could not be inspected");
  if (!st.meta) return {};
  if (st.meta->is_link()) return fail("cache relocation destination cannot be a symbolic link");
  return fail("cache relocation destination already exists");
}

CacheResult<void> ensure_relocation_source_exists(const fs::path& source) {
  const auto st = detail::lstat_path(source);
  if (st.error != 0) {
    return fail(fmt::format("cache source could not be inspected: {}", core::IoError::from_os(st.error).message()));
  }
  if (st.meta) return {};
  std::error_code ec;
  fs::create_directories(source, ec);
  if (ec) {
    return fail(
        fmt::format("missing cache source could not be created: {}", core::IoError::from_os(ec.value()).message()));
  }
  return {};
}

CacheResult<void> validate_relocation_references(CacheId id, const SavedReferenceInventory& saved,
                                                 const ProjectReferenceInventory& current) {
  if (descriptor(id).kind == CacheKind::Memory) return fail("memory cache has no relocation reference policy");
  if (!saved.complete()) return fail("saved project reference inventory is incomplete; cache relocation was refused");
  if (!current.complete()) {
    return fail("current project reference inventory is incomplete; cache relocation was refused");
  }
  if (id == CacheId::Proxies || id == CacheId::Analysis || id == CacheId::AiModels || id == CacheId::Catalog) return {};
  const auto s = saved.groups.find(id);
  if (s == saved.groups.end()) return fail("saved project reference inventory omitted the target cache");
  const auto c = current.groups.find(id);
  if (c == current.groups.end()) return fail("current project reference inventory omitted the target cache");
  if (s->second.empty() && c->second.empty()) return {};
  return fail("project files reference this cache; cache relocation was refused");
}

CacheResult<CacheRelocationReport> CacheRegistry::relocate(CacheId id, const fs::path& destination,
                                                           const fs::path& settings_file,
                                                           const CancelFlag& cancel) const {
  auto gate = parts_->operation_gate->acquire(cancel);
  if (!gate) return std::unexpected(gate.error());
  if (cancel.load()) return fail("cancelled before relocating the cache");
  if (auto r = ensure_cache_can_be_relocated(id); !r) return std::unexpected(r.error());
  const StorageLayoutSnapshot snap = parts_->layout.snapshot();
  if (auto r = validate_download_root(snap.layout, parts_->downloads->root()); !r) return std::unexpected(r.error());
  auto source = disk_path(snap.layout, id);
  if (!source) return std::unexpected(source.error());

  StorageLayout candidate = snap.layout;
  if (auto r = candidate.set_override(id, destination); !r) {
    return std::unexpected(bounded_error("cache relocation destination is unsafe", r.error().message()));
  }
  // Clearing or moving the cache later would take the user's projects,
  // settings or documents with it.
  if (auto dir = candidate.resolve(id)) {
    if (auto r = ensure_spares_user_folders(fmt::format("cache path for {}", id), *dir, parts_->folders); !r) {
      return std::unexpected(bounded_error("cache relocation destination is unsafe", r.error().message()));
    }
  }
  if (auto r = candidate.validate_filesystem(); !r) {
    return std::unexpected(bounded_error("cache relocation layout failed filesystem validation", r.error().message()));
  }
  auto target = disk_path(candidate, id);
  if (!target) return std::unexpected(target.error());
  if (auto r = validate_relocation_paths(*source, *target); !r) return std::unexpected(r.error());
  if (auto r = validate_relocation_destination(*target); !r) return std::unexpected(r.error());
  auto settings = parts_->settings->load(settings_file);
  if (!settings) return fail("cache relocation could not load the current settings");
  (*settings)->set_storage_path(cache_id_text(id), *target);
  if (cancel.load()) return fail("cancelled before relocating the cache");

  RelocationContext ctx{
      id, *source, *target, nullptr, parts_.get(), &cancel, settings_file, std::move(*settings), std::nullopt};
  const std::function<std::expected<void, std::string>(const StorageLayout&, const StorageLayout&)> operation =
      [&](const StorageLayout& current, const StorageLayout& next) { return relocation_operation(ctx, current, next); };
  auto generation = parts_->layout.transition<std::string>(snap.generation, std::move(candidate), operation);
  if (!generation) {
    ctx.guard.reset();
    return fail(fmt::format("cache relocation could not be completed: {}", generation.error().message()));
  }
  if (id == CacheId::Proxies && ctx.guard) ctx.guard->set_rebind_proxies(true);
  ctx.guard.reset();

  const StorageLayoutLease lease = parts_->layout.lease();
  if (lease.generation() != *generation) return fail("storage layout changed before relocation could be verified");
  if (auto r = validate_download_root(lease.layout(), parts_->downloads->root()); !r) return std::unexpected(r.error());
  CacheRelocationReport report;
  report.cache_id = id;
  report.old_path = *source;
  report.new_path = *target;
  report.bytes = ctx.outcome->outcome.usage.bytes;
  report.files = ctx.outcome->outcome.usage.files;
  report.used_copy_fallback = ctx.outcome->outcome.used_copy_fallback;
  report.cleanup_warning = ctx.outcome->cleanup_warning;
  report.generation = *generation;
  if (!cancel.load()) {
    if (auto snapshot = snapshot_disk_cache(lease, id, cancel)) {
      report.cache = std::move(*snapshot);
    } else {
      VELMORA_LOG_DEBUG(kTarget, "cache relocated but its post-move snapshot was unavailable",
                        {{"cache", cache_id_text(id)}, {"error", snapshot.error()}});
    }
  }
  return report;
}

}  // namespace velmora::storage
