#include "worker/proxy.hpp"

#include <algorithm>

#include "velmora/core/log.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kTarget = "velmora_desktop::preview_worker::proxy";
}

std::vector<ProxyRefreshMedia> plan_proxy_refresh(const models::Project& project) {
  std::vector<ProxyRefreshMedia> plan;
  for (const auto& [id, media] : project.media_iter()) {
    const bool audio_only = media.width == 0 && media.has_audio;
    plan.push_back({media.path, id, media.width, media.height, !media.is_image && !audio_only});
  }
  std::sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) { return a.media < b.media; });
  return plan;
}

void bind_media_proxy(engine::Engine& engine, std::uint64_t media, const std::filesystem::path& source,
                      std::filesystem::path proxy, FrameCache& cache, UiSink& ui) {
  const models::MediaId id(media);
  const models::MediaSource* record = engine.project().media_source(id);
  if (record == nullptr) {
    core::log::info(kTarget, "proxy ignored: media left the pool while it generated", {{"media", media}});
    return;
  }
  // Compared component by component: "a//b" and "a/./b" name "a/b".
  if (std::filesystem::path(record->path).lexically_normal() != source.lexically_normal()) {
    core::log::info(kTarget, "proxy ignored: media was relinked while it generated", {{"media", media}});
    return;
  }
  core::log::info(kTarget, "preview proxy bound", {{"media", media}, {"proxy", proxy}});
  engine.set_media_proxy(id, proxy);
  cache.clear();
  if (ui.strips) (void)ui.strips->send(StripMsg{StripMsg::UseProxy{proxy.string(), id}});
}

void refresh_proxies_after_maintenance(engine::Engine& engine, FrameCache& cache, UiSink& ui) {
  const auto plan = plan_proxy_refresh(engine.project());
  for (const auto& entry : plan) engine.clear_media_proxy(entry.media);
  if (ui.strips) (void)ui.strips->send(StripMsg{StripMsg::ForgetProxies{}});
  cache.clear();
  for (const auto& entry : plan) {
    if (entry.wants_proxy && ui.proxies) {
      (void)ui.proxies->send(ProxyMsg{entry.path, entry.media.value(), entry.width, entry.height});
    }
  }
}

}  // namespace velmora::worker
