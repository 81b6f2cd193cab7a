// Measuring a cache of 100,000 files spread over 100 folders, with the
// directory entries warm in the kernel's cache (the settings page's refresh),
// and the inventory of saved drafts at every one of its limits: 10,000
// drafts holding 100,000 referenced paths in 256 MiB of project files (what a
// download clear or a relocation reads before it may touch anything).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/storage/cache_refs.hpp"
#include "velmora/storage/storage_ops.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velmora;  // NOLINT: a benchmark over one library

// VELMORA_STORAGE_BENCH_SMALL (set for the CTest smoke run) divides every
// fixture by 100.
int scale() {
  static const int divisor = std::getenv("VELMORA_STORAGE_BENCH_SMALL") != nullptr ? 100 : 1;
  return divisor;
}

constexpr int kFolders = 100;
int files_per_folder() { return 1000 / scale(); }
std::uint64_t draft_count() { return storage::kDraftEntryLimit / static_cast<std::uint64_t>(scale()); }

const fs::path& warm_cache() {
  static const auto dir = [] {
    auto d = std::make_unique<test_support::TempDir>("storage-bench-cache");
    for (int f = 0; f < kFolders; ++f) {
      const fs::path folder = d->path() / fmt::format("d{}", f);
      fs::create_directories(folder);
      for (int i = 0; i < files_per_folder(); ++i) std::ofstream(folder / fmt::format("f{}.bin", i)) << "0123456789";
    }
    return d;
  }();
  return dir->path();
}

void BM_MeasureCache100kFiles(benchmark::State& state) {
  const fs::path& root = warm_cache();
  (void)storage::measure_disk_usage(root, {});  // warm the entries
  for (auto _ : state) {
    auto usage = storage::measure_disk_usage(root, [] { return false; });
    if (!usage || usage->files != static_cast<std::uint64_t>(kFolders * files_per_folder())) std::abort();
    benchmark::DoNotOptimize(usage);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * files_per_folder());
}
BENCHMARK(BM_MeasureCache100kFiles)->Unit(benchmark::kMillisecond);

// 10,000 drafts, ten media files each (100,000 paths, one in eight inside the
// download cache), each project file padded to 26,843 bytes (256 MiB in all).
const fs::path& drafts_at_limits() {
  static const auto dir = [] {
    auto d = std::make_unique<test_support::TempDir>("storage-bench-drafts");
    constexpr std::uint64_t kFileBytes = storage::kDraftByteBudget / storage::kDraftEntryLimit;
    const auto text_with_name = [](const std::string& name) {
      models::Project p = *models::Project::create(name, core::Rational{30, 1});
      for (std::uint64_t m = 0; m < 10; ++m) {
        models::MediaSource source;
        source.id = models::MediaId(m + 1);
        source.path = m % 8 == 0 ? fmt::format("/srv/cache/download-cache/stock/{}.mp4", m)
                                 : fmt::format("/home/u/footage/{}.mp4", m);
        source.frame_rate = {30, 1};
        source.duration = {300, {30, 1}};
        p.add_media(source);
      }
      return *models::project_file::to_text(p);
    };
    const std::size_t bare = text_with_name("").size();
    const std::string text = text_with_name(std::string(kFileBytes - bare, 'n'));
    for (std::uint64_t i = 0; i < draft_count(); ++i) {
      const fs::path slot = d->path() / fmt::format("{:x}-{:x}", 0x18c5a3f2b10ULL + i, i);
      fs::create_directories(slot);
      std::ofstream(slot / "project.velmora", std::ios::binary) << text;
    }
    return d;
  }();
  return dir->path();
}

void BM_SavedInventoryAtLimits(benchmark::State& state) {
  const fs::path& drafts = drafts_at_limits();
  const storage::StorageLayout layout = *storage::StorageLayout::create("/srv/cache");
  for (auto _ : state) {
    auto inv = storage::scan_saved_draft_references(drafts, layout);
    if (inv.projects_scanned != draft_count() || inv.considered != draft_count() * 10 || !inv.complete()) {
      std::abort();
    }
    benchmark::DoNotOptimize(inv);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(storage::kDraftByteBudget) / scale());
}
BENCHMARK(BM_SavedInventoryAtLimits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
