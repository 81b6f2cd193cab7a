#pragma once
// Proxy files: binding a finished proxy to its media (unless the media left
// or was relinked meanwhile), and asking for every proxy again after the
// proxy cache moved.

#include <filesystem>
#include <vector>

#include "worker/state.hpp"

namespace velmora::worker {

struct ProxyRefreshMedia {
  std::string path;
  models::MediaId media;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool wants_proxy = false;
  friend bool operator==(const ProxyRefreshMedia&, const ProxyRefreshMedia&) = default;
};

std::vector<ProxyRefreshMedia> plan_proxy_refresh(const models::Project& project);
void bind_media_proxy(engine::Engine& engine, std::uint64_t media, const std::filesystem::path& source,
                      std::filesystem::path proxy, FrameCache& cache, UiSink& ui);
void refresh_proxies_after_maintenance(engine::Engine& engine, FrameCache& cache, UiSink& ui);

}  // namespace velmora::worker
