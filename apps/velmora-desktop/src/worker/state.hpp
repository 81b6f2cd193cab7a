#pragma once
// Everything the preview worker thread owns: the engine with the open
// project, the outward handles, the frame cache and quality state, the
// clipboard and switches, and the loop's deadlines. Nothing of it is shared
// with other threads except the export jobs and the frames the UI shows.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmora/engine/engine.hpp"
#include "worker/drafts.hpp"
#include "worker/export.hpp"
#include "worker/frame_cache.hpp"
#include "worker/frame_fit.hpp"
#include "worker/messages.hpp"
#include "worker/pixel_pool.hpp"
#include "worker/publish.hpp"
#include "worker/render.hpp"

namespace velmora::worker {

// The clipboard block; the edit handlers define it, the worker only keeps it.
struct ClipboardBlock;
struct ClipboardSnapshot {
  std::shared_ptr<const ClipboardBlock> block;
  std::size_t count = 0;  // clips in the block
};

struct WorkerState;

// The edit handlers plug in here: one entry per message variant they serve,
// plus the helpers the dispatcher's own cases call. An empty entry leaves
// its request unhandled (logged at debug level).
struct EditHandlers {
  using Handler = std::function<void(WorkerState&, WorkerMsg&)>;
  std::array<Handler, WorkerMsg::kCount> by_variant{};

  std::function<std::optional<models::Generator>(engine::Engine&, const std::string& clip, float width, float height)>
      shape_size_from_engine;
  std::function<void(engine::Engine&, UiSink&, const std::string& clip, models::Generator)> set_generator_and_publish;
  std::function<void(engine::Engine&, UiSink&, const std::string& clip, bool fill, std::int64_t tick, core::Rational)>
      fit_clip_and_publish;
  std::function<void(engine::Engine&, UiSink&, const std::string& clip, const models::ClipTransform&,
                     core::RationalTime)>
      set_transform_and_publish;
  std::function<std::optional<ClipboardSnapshot>(engine::Engine&, const std::vector<std::string>& clips)>
      snapshot_block;
  std::function<void(engine::Engine&, UiSink&, const ClipboardBlock&, std::int64_t tick, bool magnet)>
      paste_and_publish;
  std::function<void(engine::Engine&, UiSink&)> pack_main_track_and_publish;
  std::function<std::expected<void, std::string>(engine::Engine&, UiSink&, const AgentPlan&)> agent_apply_and_publish;
  // Creates a track of `kind` for a timeline row (drops need one).
  std::function<std::expected<models::TrackId, std::string>(engine::Engine&, models::TrackKind, std::int64_t row)>
      create_track;
  // Removes the track when it holds no clip and is not the main track.
  std::function<void(engine::Engine&, models::TrackId)> remove_track_if_empty;
};

struct WorkerState {
  WorkerState(engine::Engine engine_in, UiSink ui_in, EditHandlers handlers_in, std::shared_ptr<Drafts> drafts_in,
              std::shared_ptr<ExportJobs> exports_in, NowFn now_in)
      : engine(std::move(engine_in)),
        ui(std::move(ui_in)),
        handlers(std::move(handlers_in)),
        drafts(std::move(drafts_in)),
        exports(std::move(exports_in)),
        now(std::move(now_in)),
        fit(now()),
        armed_revision(engine.revision()) {}

  engine::Engine engine;
  UiSink ui;
  EditHandlers handlers;
  std::shared_ptr<Drafts> drafts;
  std::shared_ptr<ExportJobs> exports;
  NowFn now;

  std::optional<ClipboardSnapshot> clipboard;
  bool magnet = true;
  bool linkage = true;
  bool sprite_ready = false;
  FrameFit fit;
  FrameCache cache;
  PixelPool pixels;

  std::int64_t current_tick = 0;
  bool render_pending = false;
  std::optional<Instant> follow_up_deadline;
  std::optional<Instant> autosave_deadline;
  std::uint64_t armed_revision;  // the revision the autosave was last armed for

  RenderContext render_context() { return RenderContext{engine, ui.ui.get(), fit, cache, pixels, now}; }
};

// Runs one message that the loop does not handle itself.
void dispatch(WorkerState& state, WorkerMsg message);

}  // namespace velmora::worker
