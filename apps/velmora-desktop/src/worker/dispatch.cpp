// g++ 12 reports moved-from expected<> payloads inside the channel's send as
// maybe uninitialised once inlined here; they are not.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <variant>

#include "velmora/core/log.hpp"
#include "velmora/core/overloaded.hpp"
#include "worker/handle.hpp"
#include "worker/handlers_frame.hpp"
#include "worker/import_drop.hpp"
#include "worker/overrides.hpp"
#include "worker/project.hpp"
#include "worker/proxy.hpp"
#include "worker/state.hpp"
#include "worker/worker_loop.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kDispatchTarget = "velmora_desktop::preview_worker::dispatch";

void render_now(WorkerState& state, std::int64_t tick) {
  RenderContext ctx = state.render_context();
  render_frame(ctx, tick, false);
}

void shape_override(WorkerState& state, const msg::PreviewShapeGenerator& m, bool render) {
  if (!state.handlers.shape_size_from_engine) return;
  auto generator = state.handlers.shape_size_from_engine(state.engine, m.clip, m.width, m.height);
  if (!generator) return;
  apply_generator_override(state.engine, m.clip, *generator);
  if (render) render_now(state, m.tick);
}

// Requests whose handler belongs to the edit handlers go through the table.
void table_case(WorkerState& state, WorkerMsg& message) {
  const auto& handler = state.handlers.by_variant[message.index()];
  if (handler) {
    handler(state, message);
  } else {
    VELMORA_LOG_DEBUG(kDispatchTarget, "request has no handler", {{"request", message.name()}});
  }
}
}  // namespace

void dispatch(WorkerState& state, WorkerMsg message) {
  engine::Engine& engine = state.engine;
  UiSink& ui = state.ui;
  Drafts* drafts = state.drafts.get();
  const auto visit = core::Overloaded{
      // ---- the dispatcher's own cases ----
      [&](msg::SetViewport& m) { state.fit.set_viewport(m.width, m.height); },
      [&](msg::CommitShapeSize& m) {
        if (!state.handlers.shape_size_from_engine || !state.handlers.set_generator_and_publish) return;
        if (auto generator = state.handlers.shape_size_from_engine(engine, m.clip, m.width, m.height)) {
          state.handlers.set_generator_and_publish(engine, ui, m.clip, std::move(*generator));
        }
      },
      [&](msg::PreviewShapeGenerator& m) { shape_override(state, m, true); },
      [&](msg::LookOverride& m) {
        apply_look_override(engine, m.clip, m.filter, m.intensity, m.adjust);
        render_now(state, m.tick);
      },
      [&](msg::StylesOverride& m) {
        if (apply_styles_override(engine, m)) render_now(state, m.tick);
      },
      [&](msg::PreviewTextGenerator& m) {
        apply_generator_override(engine, m.clip, m.generator);
        render_now(state, m.tick);
      },
      [&](msg::SetAgentRules& m) {
        engine.set_agent_rules(std::move(m.text));
        publish_projection(engine, ui);
      },
      [&](msg::ClearStylesOverride& m) {
        engine.set_styles_override(std::nullopt);
        render_now(state, m.tick);
      },
      [&](msg::ClearGeneratorOverride& m) {
        engine.set_generator_override(std::nullopt);
        render_now(state, m.tick);
      },
      [&](msg::FitClip& m) {
        if (state.handlers.fit_clip_and_publish)
          state.handlers.fit_clip_and_publish(engine, ui, m.clip, m.fill, m.tick, engine.project().timeline.frame_rate);
        render_now(state, m.tick);
      },
      [&](msg::BeginTransformGesture& m) { begin_gesture(state, m.clip, m.tick); },
      [&](msg::AbandonTransformGesture&) { abandon_gesture(state); },
      [&](msg::ClearPreviewOverride& m) {
        engine.transform_override.reset();
        RenderContext ctx = state.render_context();
        render_frame_exit_sprite(ctx, m.tick, state.sprite_ready);
      },
      [&](msg::SetClipTransform& m) {
        engine.transform_override.reset();
        if (state.handlers.set_transform_and_publish) {
          state.handlers.set_transform_and_publish(engine, ui, m.clip, m.transform,
                                                   core::RationalTime{m.tick, engine.project().timeline.frame_rate});
        }
        RenderContext ctx = state.render_context();
        render_frame_exit_sprite(ctx, m.tick, state.sprite_ready);
      },
      [&](msg::Undo&) {
        const bool stepped = engine.undo();
        core::log::info(kClipboardTarget, "history step", {{"redo", false}, {"stepped", stepped}});
        publish_projection(engine, ui);
      },
      [&](msg::Redo&) {
        const bool stepped = engine.redo();
        core::log::info(kClipboardTarget, "history step", {{"redo", true}, {"stepped", stepped}});
        publish_projection(engine, ui);
      },
      [&](msg::CopyClips& m) {
        if (!state.handlers.snapshot_block) return;
        if (auto block = state.handlers.snapshot_block(engine, m.clips); block && block->block) {
          core::log::info(kDispatchTarget, "copied clips to clipboard", {{"count", block->count}});
          state.clipboard = std::move(*block);
        }
      },
      [&](msg::Paste& m) {
        if (!state.clipboard || !state.clipboard->block) {
          core::log::info(kDispatchTarget, "paste ignored: clipboard empty");
          return;
        }
        if (state.handlers.paste_and_publish) {
          state.handlers.paste_and_publish(engine, ui, *state.clipboard->block, m.tick, state.magnet);
        }
      },
      [&](msg::SetMainMagnet& m) {
        state.magnet = m.enabled;
        core::log::info(kDispatchTarget, "main-track magnet toggled", {{"enabled", m.enabled}});
        if (m.enabled && state.handlers.pack_main_track_and_publish)
          state.handlers.pack_main_track_and_publish(engine, ui);
      },
      [&](msg::SetLinkage& m) {
        state.linkage = m.enabled;
        core::log::info(kDispatchTarget, "linkage toggled", {{"enabled", m.enabled}});
      },
      [&](msg::CancelExport&) {
        if (state.exports) state.exports->request_cancel();
      },
      [&](msg::CacheStatsRpc& m) {
        if (!m.claim || !m.claim->claim()) return;
        (void)m.reply.send(state.cache.stats());
      },
      [&](msg::ClearPreviewCacheRpc& m) {
        if (!m.claim || !m.claim->claim()) return;
        (void)m.reply.send(state.cache.clear());
      },
      [&](msg::ProjectMaintenance& m) {
        if (serve_project_maintenance(engine.project(), m.reply, m.resume, m.claim)) {
          refresh_proxies_after_maintenance(engine, state.cache, ui);
        }
      },
      [&](msg::SnapshotProject& m) {
        if (m.claim && !m.claim->claim()) return;
        (void)m.reply.send(engine.project());
      },
      [&](msg::AgentApplyPlan& m) {
        std::expected<void, std::string> result =
            std::unexpected(std::string("assistant plan replay is not available"));
        if (state.handlers.agent_apply_and_publish && m.plan) {
          result = state.handlers.agent_apply_and_publish(engine, ui, *m.plan);
        }
        (void)m.reply.send(std::move(result));
      },
      // ---- the worker core's own handlers ----
      [&](msg::Import& m) { import_and_publish(state, m.path); },
      [&](msg::ImportMediaRpc& m) {
        serve_worker_rpc(m.reply, m.claim, [&] { return import_media_rpc_and_publish(engine, m.path, &ui); });
      },
      [&](msg::DropFiles& m) { drop_files_and_publish(state, m.paths, m.target); },
      [&](msg::BindProxy& m) { bind_media_proxy(engine, m.media, m.source, std::move(m.proxy), state.cache, ui); },
      [&](msg::StartExport& m) {
        if (state.exports) state.exports->start(engine, ui.ui, std::move(m.request));
      },
      [&](msg::Save& m) { save_project_and_publish(state, std::move(m.path)); },
      [&](msg::SaveRpc& m) {
        serve_worker_rpc(m.reply, m.claim,
                         [&] { return save_project_rpc_and_publish(engine, std::move(m.path), &ui, drafts); });
      },
      [&](msg::Open& m) { open_project_and_publish(state, std::move(m.path)); },
      [&](msg::OpenRpc& m) {
        serve_worker_rpc(m.reply, m.claim, [&] {
          return complete_session_replacement(engine, &ui, open_project_core(engine, std::move(m.path), drafts), false);
        });
      },
      [&](msg::RelinkMedia& m) { (void)relink_media_rpc_and_publish(engine, m.media, std::move(m.path), &ui); },
      [&](msg::RelinkMediaRpc& m) {
        serve_worker_rpc(m.reply, m.claim,
                         [&] { return relink_media_rpc_and_publish(engine, m.media, std::move(m.path), &ui); });
      },
      [&](msg::RelinkFolder& m) { relink_folder_and_publish(state, std::move(m.folder)); },
      [&](msg::RelinkFolderRpc& m) {
        serve_worker_rpc(m.reply, m.claim,
                         [&] { return relink_folder_rpc_and_publish(engine, std::move(m.folder), &ui); });
      },
      [&](msg::RemoveMedia& m) { remove_media_and_publish(state, m.media, m.with_clips); },
      [&](msg::NewProject&) { new_project_and_publish(state); },
      [&](msg::NewProjectRpc& m) {
        serve_worker_rpc(m.reply, m.claim, [&] {
          return complete_session_replacement(engine, &ui, new_project_core(engine, drafts), false);
        });
      },
      [&](msg::ApplyTemplate& m) { apply_template_and_publish(state, std::move(m.path), std::move(m.picks)); },
      [&](msg::ApplyTemplateRpc& m) {
        serve_worker_rpc(m.reply, m.claim, [&]() -> RpcResult<ApplyTemplateRpcResult> {
          auto done = complete_session_replacement(
              engine, &ui, apply_template_core(engine, std::move(m.path), std::move(m.picks), drafts), false);
          if (!done) return std::unexpected(std::move(done.error()));
          return ApplyTemplateRpcResult{std::move(done->path), std::move(done->name), done->missing_media};
        });
      },
      // The loop handles frame requests and transform overrides itself.
      [&](msg::RenderFrame&) {},
      [&](msg::TransformOverride& m) { apply_transform_override(engine, m.clip, m.transform); },
      [&](auto&) { table_case(state, message); },
  };
  std::visit(visit, message.value);
}

}  // namespace velmora::worker
