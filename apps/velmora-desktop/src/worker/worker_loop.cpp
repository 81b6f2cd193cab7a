#include "worker/worker_loop.hpp"

#include <system_error>

#include "velmora/core/log.hpp"
#include "velmora/core/overloaded.hpp"
#include "worker/gpu_renderer.hpp"
#include "worker/overrides.hpp"
#include "worker/project.hpp"
#include "worker/thread_name.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kLoopTarget = "velmora_desktop::preview_worker::worker_loop";

bool is_live(const WorkerMsg& m) { return loop_class(m) == LoopClass::Live; }
}  // namespace

// ---- queue ----

std::optional<WorkerMsg> MessageQueue::try_next() {
  if (peeked_) {
    std::optional<WorkerMsg> out = std::move(peeked_);
    peeked_.reset();
    return out;
  }
  auto got = receiver_.try_recv();
  if (got) return std::move(*got);
  if (got.error() == core::TryRecvError::Disconnected) disconnected_ = true;
  return std::nullopt;
}

bool MessageQueue::empty() {
  if (peeked_) return false;
  auto got = receiver_.try_recv();
  if (got) {
    peeked_.emplace(std::move(*got));
    return false;
  }
  if (got.error() == core::TryRecvError::Disconnected) disconnected_ = true;
  return true;
}

bool MessageQueue::disconnected() { return empty() && disconnected_; }

std::expected<WorkerMsg, core::RecvTimeoutError> MessageQueue::wait(std::optional<Instant> deadline) {
  if (auto next = try_next()) return std::move(*next);
  if (!deadline) {
    auto got = receiver_.recv();
    if (!got) return std::unexpected(core::RecvTimeoutError::Disconnected);
    return std::move(*got);
  }
  return receiver_.recv_deadline(*deadline);
}

// ---- gestures ----

void begin_gesture(WorkerState& state, const std::string& clip, std::int64_t tick) {
  state.current_tick = tick;
  RenderContext ctx = state.render_context();
  begin_transform_gesture(ctx, clip, tick, state.sprite_ready);
}

void abandon_gesture(WorkerState& state) {
  const bool had_override = state.engine.transform_override.has_value();
  if (state.sprite_ready) {
    state.sprite_ready = false;
    clear_gesture_sprite_ready(state.ui.ui.get());
  }
  if (had_override) {
    state.engine.transform_override.reset();
    RenderContext ctx = state.render_context();
    render_frame(ctx, state.current_tick, false);
  }
}

// ---- the loop's steps ----

void WorkerCore::render(std::int64_t tick, bool exact) {
  RenderContext ctx = state_.render_context();
  render_frame(ctx, tick, exact);
}

void WorkerCore::render_if_idle(MessageQueue& queue) {
  if (!state_.render_pending || !queue.empty()) return;
  render(state_.current_tick, false);
  state_.follow_up_deadline.reset();
  state_.render_pending = false;
}

std::optional<Instant> WorkerCore::next_deadline() const {
  const auto& f = state_.follow_up_deadline;
  const auto& a = state_.autosave_deadline;
  if (f && a) return *f <= *a ? f : a;
  return f ? f : a;
}

void WorkerCore::fire_deadline() {
  const Instant now = state_.now();
  const auto& f = state_.follow_up_deadline;
  const auto& a = state_.autosave_deadline;
  const bool follow_up_first = f && (!a || *f <= *a);
  if (follow_up_first && *f <= now) {
    render(state_.current_tick, false);
    state_.follow_up_deadline.reset();
    state_.render_pending = false;
  } else if (a && *a <= now) {
    state_.autosave_deadline.reset();
    (void)save_project_rpc_and_publish(state_.engine, std::nullopt, &state_.ui, state_.drafts.get());
  }
}

void WorkerCore::finish() {
  engine::Engine& engine = state_.engine;
  if (engine.project_path() && engine.has_unsaved_changes()) {
    (void)save_project_rpc_and_publish(engine, std::nullopt, nullptr, state_.drafts.get());
  }
  state_.autosave_deadline.reset();
}

WorkerCore::Turn WorkerCore::step(MessageQueue& queue) {
  render_if_idle(queue);
  if (auto message = queue.try_next()) {
    handle(std::move(*message), queue);
    return Turn::Handled;
  }
  if (queue.disconnected()) {
    finish();
    return Turn::Disconnected;
  }
  if (auto deadline = next_deadline(); deadline && *deadline <= state_.now()) {
    fire_deadline();
    return Turn::Fired;
  }
  return Turn::Idle;
}

void WorkerCore::rearm_autosave(std::size_t index) {
  engine::Engine& engine = state_.engine;
  const bool dirty = engine.has_unsaved_changes();
  const auto arm = [&] {
    state_.autosave_deadline = state_.now() + kAutosaveDelay;
    state_.armed_revision = engine.revision();
  };
  if (rearms_autosave(index)) {
    state_.autosave_deadline.reset();
    if (dirty) arm();
  } else if (!dirty) {
    state_.autosave_deadline.reset();
  } else if (engine.revision() != state_.armed_revision) {
    // An edit dispatched inside a frame drain still gets saved, however many
    // frame requests follow it.
    arm();
  }
}

void WorkerCore::apply_live(WorkerMsg& message) {
  engine::Engine& engine = state_.engine;
  std::visit(core::Overloaded{
                 [&](msg::PreviewShapeGenerator& m) {
                   if (!state_.handlers.shape_size_from_engine) return;
                   if (auto g = state_.handlers.shape_size_from_engine(engine, m.clip, m.width, m.height)) {
                     apply_generator_override(engine, m.clip, *g);
                   }
                 },
                 [&](msg::LookOverride& m) { apply_look_override(engine, m.clip, m.filter, m.intensity, m.adjust); },
                 [&](msg::StylesOverride& m) { apply_styles_override(engine, m); },
                 [&](msg::PreviewTextGenerator& m) { apply_generator_override(engine, m.clip, m.generator); },
                 [&](msg::TransformOverride& m) { apply_transform_override(engine, m.clip, m.transform); },
                 [](auto&) {},
             },
             message.value);
}

namespace {
std::int64_t live_tick(const WorkerMsg& m) {
  return std::visit(core::Overloaded{
                        [](const msg::PreviewShapeGenerator& x) { return x.tick; },
                        [](const msg::LookOverride& x) { return x.tick; },
                        [](const msg::StylesOverride& x) { return x.tick; },
                        [](const msg::PreviewTextGenerator& x) { return x.tick; },
                        [](const msg::TransformOverride& x) { return x.tick; },
                        [](const auto&) { return std::int64_t{0}; },
                    },
                    m.value);
}
}  // namespace

void WorkerCore::frame_drain(std::int64_t tick, MessageQueue& queue) {
  std::size_t further = 0;
  while (auto next = queue.try_next()) {
    if (auto* frame = next->get_if<msg::RenderFrame>()) {
      tick = frame->tick;
      ++further;
    } else if (auto* transform = next->get_if<msg::TransformOverride>()) {
      apply_transform_override(state_.engine, transform->clip, transform->transform);
      tick = transform->tick;
    } else {
      dispatch(state_, std::move(*next));
    }
  }
  const bool scrubbing = further > 0 || !queue.empty();
  render(tick, scrubbing);
  if (scrubbing) {
    state_.follow_up_deadline = state_.now() + kFollowUpDelay;
  } else {
    state_.follow_up_deadline.reset();
    const std::int64_t step = tick - state_.current_tick;
    if (step >= 1 && step <= 8 && queue.empty() && !live_override_active(state_.engine)) {
      RenderContext ctx = state_.render_context();
      (void)render_frame_buffer(ctx, tick + step, false);
    }
  }
  state_.current_tick = tick;
  state_.render_pending = false;
}

void WorkerCore::override_drain(WorkerMsg first, MessageQueue& queue) {
  const std::size_t kind = first.index();
  state_.current_tick = live_tick(first);
  std::optional<WorkerMsg> pending(std::move(first));
  while (auto next = queue.try_next()) {
    if (auto* frame = next->get_if<msg::RenderFrame>()) {
      state_.current_tick = frame->tick;
    } else if (next->index() == kind) {
      state_.current_tick = live_tick(*next);
      pending = std::move(next);
    } else {
      if (pending) {
        apply_live(*pending);
        pending.reset();
      }
      if (auto* transform = next->get_if<msg::TransformOverride>()) {
        apply_transform_override(state_.engine, transform->clip, transform->transform);
        state_.current_tick = transform->tick;
      } else {
        dispatch(state_, std::move(*next));
      }
    }
  }
  if (pending) apply_live(*pending);
  const bool transform = kind == msg_index<msg::TransformOverride>();
  if (transform && state_.sprite_ready) return;
  render(state_.current_tick, false);
  const bool look_or_styles = kind == msg_index<msg::LookOverride>() || kind == msg_index<msg::StylesOverride>();
  if (!look_or_styles) {
    state_.follow_up_deadline.reset();
    state_.render_pending = false;
  }
}

void WorkerCore::handle(WorkerMsg message, MessageQueue& queue) {
  const std::size_t index = message.index();
  if (auto* frame = message.get_if<msg::RenderFrame>()) {
    frame_drain(frame->tick, queue);
  } else if (auto* viewport = message.get_if<msg::SetViewport>()) {
    if (state_.fit.set_viewport(viewport->width, viewport->height)) {
      render(state_.current_tick, false);
      state_.follow_up_deadline.reset();
      state_.render_pending = false;
    }
  } else if (is_live(message)) {
    override_drain(std::move(message), queue);
  } else if (auto* begin = message.get_if<msg::BeginTransformGesture>()) {
    begin_gesture(state_, begin->clip, begin->tick);
  } else if (message.is<msg::AbandonTransformGesture>()) {
    abandon_gesture(state_);
  } else {
    if (renders_after(message)) state_.render_pending = true;
    dispatch(state_, std::move(message));
  }
  rearm_autosave(index);
}

// ---- the thread ----

std::expected<void, std::string> worker_main(WorkerStart start, std::shared_ptr<ExportJobs> exports,
                                             core::Receiver<WorkerMsg> receiver,
                                             core::Sender<std::expected<PreviewSession, std::string>> handshake) {
  auto renderer = start.make_renderer ? start.make_renderer() : make_gpu_renderer();
  auto engine = engine::Engine::create(start.history_depth, std::move(renderer));
  if (!engine) return std::unexpected(engine.error().message());
  const models::Timeline& timeline = engine->project().timeline;
  const std::int64_t duration = timeline.duration().value;
  const core::Rational rate = timeline.frame_rate;
  VELMORA_LOG_DEBUG(kLoopTarget, "preview worker ready (empty project)",
                    {{"duration_ticks", duration}, {"tl_rate", fmt::format("{}/{}", rate.num, rate.den)}});
  PreviewSession session{duration, static_cast<std::uint32_t>(std::max(rate.num, 0)),
                         static_cast<std::uint32_t>(std::max(rate.den, 0))};
  if (!handshake.send(session)) return std::unexpected(std::string("sending on a disconnected channel"));
  NowFn now = start.now ? start.now : NowFn([] { return Clock::now(); });
  WorkerCore core(WorkerState(std::move(*engine), std::move(start.sink), std::move(start.handlers),
                              std::move(start.drafts), std::move(exports), now));
  publish_projection(core.state().engine, core.state().ui);
  MessageQueue queue(std::move(receiver));
  for (;;) {
    core.render_if_idle(queue);
    auto got = queue.wait(core.next_deadline());
    if (got) {
      core.handle(std::move(*got), queue);
    } else if (got.error() == core::RecvTimeoutError::Timeout) {
      core.fire_deadline();
    } else {
      core.finish();
      return {};
    }
  }
}

std::expected<std::unique_ptr<PreviewWorker>, std::string> PreviewWorker::spawn(WorkerStart start) {
  auto starting = launch(std::move(start));
  if (!starting) return std::unexpected(std::move(starting.error()));
  return std::move(*starting).wait();
}

std::expected<StartingPreviewWorker, std::string> PreviewWorker::launch(WorkerStart start) {
  auto [handshake_tx, handshake_rx] = core::bounded<std::expected<PreviewSession, std::string>>(1);
  auto [tx, rx] = core::channel<WorkerMsg>();
  std::unique_ptr<PreviewWorker> worker(new PreviewWorker());
  if (!start.now) start.now = [] { return Clock::now(); };
  worker->exports_ =
      std::make_shared<ExportJobs>(start.export_runner ? start.export_runner : gpu_export_runner(), start.now);
  std::promise<void> done;
  worker->finished_ = done.get_future().share();
  try {
    worker->thread_ = std::thread([start = std::move(start), exports = worker->exports_, rx = std::move(rx),
                                   handshake = std::move(handshake_tx), done = std::move(done)]() mutable {
      set_current_thread_name("velmora-preview");
      auto ended = worker_main(std::move(start), std::move(exports), std::move(rx), std::move(handshake));
      if (!ended) core::log::error(kLoopTarget, fmt::format("preview worker exited: {}", ended.error()));
      done.set_value();
    });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return StartingPreviewWorker(std::move(worker), std::move(handshake_rx), std::move(tx));
}

std::expected<std::unique_ptr<PreviewWorker>, std::string> StartingPreviewWorker::wait() && {
  auto got = handshake_.recv();
  if (!got || !*got) {
    worker_->thread_.join();
    if (!got) return std::unexpected(std::string("receiving on an empty and disconnected channel"));
    return std::unexpected(std::move(got->error()));
  }
  worker_->session_ = **got;
  worker_->sender_ = std::move(sender_);
  return std::move(worker_);
}

WorkerHandle PreviewWorker::handle() const {
  if (sender_) return WorkerHandle(*sender_);
  // After shutdown: a handle whose sends fail.
  auto [tx, rx] = core::channel<WorkerMsg>();
  return WorkerHandle(std::move(tx));
}

bool PreviewWorker::shutdown(std::chrono::milliseconds budget) {
  const auto start = Clock::now();
  if (sender_) sender_->close();
  sender_.reset();
  bool ok = true;
  if (thread_.joinable()) {
    if (finished_.wait_for(budget) == std::future_status::ready) {
      thread_.join();
    } else {
      // A render or a request that does not return; it cannot be waited for.
      core::log::error(kLoopTarget,
                       fmt::format("preview worker did not stop within {} ms; leaving it running", budget.count()));
      thread_.detach();
      ok = false;
    }
  }
  if (exports_) {
    const auto left = std::max(std::chrono::milliseconds(0),
                               budget - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
    if (!exports_->cancel_and_join(left)) {
      core::log::error(kLoopTarget, "export job did not stop in time; its output may be incomplete");
      ok = false;
    } else {
      exports_.reset();
    }
  }
  return ok;
}

PreviewWorker::~PreviewWorker() { shutdown(); }

}  // namespace velmora::worker
