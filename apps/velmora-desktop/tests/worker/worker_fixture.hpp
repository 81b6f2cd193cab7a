#pragma once
// Stand-ins for what worker tests cannot reach (the GPU, the UI event loop,
// the drafts folder) and a harness that drives the worker loop step by step
// on a manual clock.

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/engine/engine.hpp"
#include "velmora/engine/renderer_iface.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "worker/state.hpp"
#include "worker/worker_loop.hpp"

namespace velmora::worker::testing {

// Ids as the UI sends them: decimal text.
inline std::string text_of(models::ClipId id) { return std::to_string(id.value()); }
inline std::string text_of(models::TrackId id) { return std::to_string(id.value()); }
inline std::string text_of(models::MediaId id) { return std::to_string(id.value()); }
inline std::string text_of(models::MarkerId id) { return std::to_string(id.value()); }

struct FrameCall {
  std::int64_t tick = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool exact = false;
};

struct FakeRendererState {
  std::mutex mutex;
  std::vector<FrameCall> frames;  // fitted renders into a sink
  std::vector<std::int64_t> plain_frames;  // get_frame_fit renders
  std::vector<core::RationalTime> times;  // the time of every render, whatever its kind
  std::deque<double> costs;  // the cost of each next frame; 4 ms when empty
  engine::FrameCost last;
  std::optional<render::RenderError> frame_error;
  std::optional<std::expected<std::optional<engine::GestureFrames>, render::RenderError>> gesture;
  int generator_measures = 0;
  std::vector<std::pair<models::MediaId, std::filesystem::path>> proxies_set;
  std::vector<models::MediaId> proxies_cleared;

  std::size_t frame_count() {
    std::lock_guard lock(mutex);
    return frames.size();
  }
};

// Probes by extension: ".mp4" a 10 s 30 fps 1920x1080 video with sound,
// ".wav" sound only, ".png" a still image; anything else is refused.
class FakeRenderer final : public engine::Renderer {
 public:
  explicit FakeRenderer(std::shared_ptr<FakeRendererState> state) : state_(std::move(state)) {}

  std::expected<core::RgbaImage, render::RenderError> render_frame_fit_with(const models::Project&,
                                                                            core::RationalTime time, std::uint32_t w,
                                                                            std::uint32_t h,
                                                                            const engine::RenderOverrides&) override {
    std::lock_guard lock(state_->mutex);
    state_->plain_frames.push_back(time.value);
    state_->times.push_back(time);
    if (state_->frame_error) return std::unexpected(*state_->frame_error);
    return core::RgbaImage::transparent(w, h);
  }
  std::expected<void, render::RenderError> render_frame_into_with(const models::Project&, core::RationalTime,
                                                                  const engine::RenderOverrides&, std::uint32_t,
                                                                  compositor::FrameSink& sink) override {
    (void)sink.pixels(16, 9);
    return {};
  }
  std::expected<void, render::RenderError> render_frame_fit_into_with(const models::Project&, core::RationalTime time,
                                                                      std::uint32_t w, std::uint32_t h,
                                                                      const engine::RenderOverrides&,
                                                                      std::uint32_t policy,
                                                                      compositor::FrameSink& sink) override {
    std::lock_guard lock(state_->mutex);
    state_->frames.push_back({time.value, w, h, policy != 0});
    state_->times.push_back(time);
    if (state_->frame_error) return std::unexpected(*state_->frame_error);
    auto bytes = sink.pixels(w, h);
    if (!bytes.empty()) bytes[0] = static_cast<std::uint8_t>(time.value);
    const double cost = state_->costs.empty() ? 4.0 : state_->costs.front();
    if (!state_->costs.empty()) state_->costs.pop_front();
    state_->last = engine::FrameCost{cost, 0.0};
    return {};
  }
  std::expected<std::optional<engine::GestureFrames>, render::RenderError> render_gesture_frames(
      const models::Project&, core::RationalTime time, models::ClipId, std::uint32_t, std::uint32_t) override {
    std::lock_guard lock(state_->mutex);
    state_->times.push_back(time);
    if (state_->gesture) return *state_->gesture;
    return std::optional<engine::GestureFrames>{};
  }
  [[nodiscard]] engine::FrameCost last_frame_cost() const override { return state_->last; }
  [[nodiscard]] engine::PixelSize canvas_size(const models::Project&) override { return {1920, 1080}; }
  std::optional<engine::PixelSize> generator_content_size(const models::Generator&, std::uint32_t, std::uint32_t,
                                                          std::int64_t) override {
    std::lock_guard lock(state_->mutex);
    ++state_->generator_measures;
    return engine::PixelSize{320, 90};
  }
  void set_proxy(models::MediaId media, const std::filesystem::path& path) override {
    state_->proxies_set.emplace_back(media, path);
  }
  void clear_proxy(models::MediaId media) override { state_->proxies_cleared.push_back(media); }
  void set_use_proxies(bool) override {}
  [[nodiscard]] bool use_proxies() const override { return true; }
  void invalidate_media_source(models::MediaId) override {}
  void reset_media_sources() override {}
  std::expected<render::ExportSummary, render::RenderError> export_to_file(const models::Project&,
                                                                           const std::filesystem::path&) override {
    return std::unexpected(render::RenderError::unsupported("not in tests"));
  }
  std::expected<engine::MediaProbe, core::DecodeError> probe(const std::filesystem::path& path) override {
    const auto ext = path.extension().string();
    if (ext == ".mp4") return engine::MediaProbe{{30, 1}, 300, 1920, 1080, true, false};
    if (ext == ".wav") return engine::MediaProbe{{48000, 1}, 96000, 0, 0, true, false};
    if (ext == ".png") return engine::MediaProbe{{1000, 1}, 0, 64, 64, false, true};
    return std::unexpected(core::DecodeError::unsupported("no native video decoder for this platform"));
  }

 private:
  std::shared_ptr<FakeRendererState> state_;
};

// Records every post; `fail` makes posts fail as with no event loop.
class RecordingUi final : public UiPort {
 public:
  PostResult post_projection(Projection projection) override {
    return record([&] { projections.push_back(std::move(projection)); });
  }
  PostResult post_session_epoch() override {
    return record([&] { ++epochs; });
  }
  PostResult post_session_error(std::string text) override {
    return record([&] { errors.push_back(std::move(text)); });
  }
  PostResult post_preview_frame(PreviewFrame frame) override {
    return record([&] { frames.push_back(std::move(frame)); });
  }
  PostResult post_gesture_frames(GestureImages images) override {
    return record([&] {
      gestures.push_back(std::move(images));
      gesture_ready = true;
    });
  }
  PostResult post_gesture_ready_cleared() override {
    return record([&] {
      ++ready_cleared;
      gesture_ready = false;
    });
  }
  PostResult post_exit_frame(PreviewFrame frame, bool was_sprite) override {
    return record([&] {
      exit_frames.emplace_back(std::move(frame), was_sprite);
      if (was_sprite) gesture_ready = false;
    });
  }
  PostResult post_export_state(ExportState state) override {
    return record([&] { exports.push_back(std::move(state)); });
  }
  PostResult post_keyframe_commit_epoch() override {
    return record([&] { keyframe_epoch = next_keyframe_commit_epoch(keyframe_epoch); });
  }

  template <class F>
  PostResult record(F&& f) {
    std::lock_guard lock(mutex);
    if (fail) return std::unexpected(std::string("event loop is not running"));
    f();
    return {};
  }
  template <class F>
  auto locked(F&& f) {
    std::lock_guard lock(mutex);
    return f();
  }

  std::mutex mutex;
  bool fail = false;
  std::vector<Projection> projections;
  int epochs = 0;
  std::vector<std::string> errors;
  std::vector<PreviewFrame> frames;
  std::vector<GestureImages> gestures;
  int ready_cleared = 0;
  bool gesture_ready = false;
  std::vector<std::pair<PreviewFrame, bool>> exit_frames;
  std::vector<ExportState> exports;
  std::int32_t keyframe_epoch = 0;
};

// Drafts as directories under a temporary root.
class FakeDrafts final : public Drafts {
 public:
  std::expected<std::filesystem::path, std::string> create() override {
    if (fail_create) return std::unexpected(std::string("permission denied"));
    const auto dir = root.path() / ("draft-" + std::to_string(++made));
    std::filesystem::create_directories(dir);
    created.push_back(dir);
    // A draft whose project file cannot be written: the file name is taken
    // by a directory.
    if (unwritable) std::filesystem::create_directories(dir / "project.velmora");
    return dir / "project.velmora";
  }
  void write_meta(const std::filesystem::path& project_file, const std::string& name) override {
    metas.emplace_back(project_file, name);
  }
  std::expected<void, std::string> remove(const std::filesystem::path& project_file) override {
    std::filesystem::remove_all(project_file.parent_path());
    removed.push_back(project_file);
    return {};
  }

  test_support::TempDir root{"velmora-drafts"};
  int made = 0;
  bool fail_create = false;
  bool unwritable = false;
  std::vector<std::filesystem::path> created;
  std::vector<std::filesystem::path> removed;
  std::vector<std::pair<std::filesystem::path, std::string>> metas;
};

struct ManualClock {
  std::shared_ptr<Instant> t = std::make_shared<Instant>(Instant{} + std::chrono::hours(1));
  [[nodiscard]] NowFn fn() const {
    return [t = t] { return *t; };
  }
  void advance(std::chrono::milliseconds d) const { *t += d; }
};

// The worker loop on the test's thread: messages are queued on a real
// channel and the loop is stepped until it has nothing left to do.
class Harness {
 public:
  explicit Harness(EditHandlers handlers = {}, ExportRunner runner = {})
      : renderer(std::make_shared<FakeRendererState>()),
        ui(std::make_shared<RecordingUi>()),
        drafts(std::make_shared<FakeDrafts>()) {
    auto [tx, rx] = core::channel<WorkerMsg>();
    sender.emplace(std::move(tx));
    queue.emplace(std::move(rx));
    auto created = engine::Engine::create(100, std::make_unique<FakeRenderer>(renderer));
    if (!created) throw std::runtime_error(created.error().message());
    if (!runner) {
      runner = [](const models::Project&, const std::filesystem::path&, const render::ExportSettings&,
                  const render::ExportProgress&) -> std::expected<std::uint64_t, render::RenderError> {
        return std::unexpected(render::RenderError::unsupported("no exporter in this test"));
      };
    }
    exports = std::make_shared<ExportJobs>(std::move(runner), clock.fn());
    UiSink sink;
    sink.ui = ui;
    auto [thumb_tx, thumb_rx] = core::channel<ThumbRequest>();
    auto [strip_tx, strip_rx] = core::channel<StripMsg>();
    auto [proxy_tx, proxy_rx] = core::channel<ProxyMsg>();
    sink.thumbs = std::move(thumb_tx);
    sink.strips = std::move(strip_tx);
    sink.proxies = std::move(proxy_tx);
    thumbs.emplace(std::move(thumb_rx));
    strips.emplace(std::move(strip_rx));
    proxies.emplace(std::move(proxy_rx));
    core.emplace(WorkerState(std::move(*created), std::move(sink), std::move(handlers), drafts, exports, clock.fn()));
  }

  void send(WorkerMsg m) { ASSERT_TRUE(sender->send(std::move(m))); }
  // Steps until the loop would block (deadlines in the future stay armed).
  void settle() {
    for (int i = 0; i < 10000; ++i) {
      const auto turn = core->step(*queue);
      if (turn == WorkerCore::Turn::Idle || turn == WorkerCore::Turn::Disconnected) return;
    }
    FAIL() << "worker loop did not settle";
  }
  void advance(std::chrono::milliseconds d) {
    clock.advance(d);
    settle();
  }
  WorkerState& state() { return core->state(); }
  engine::Engine& engine() { return core->state().engine; }

  template <class T>
  static std::vector<T> drain(core::Receiver<T>& rx) {
    std::vector<T> out;
    while (auto got = rx.try_recv()) out.push_back(std::move(*got));
    return out;
  }

  ManualClock clock;
  std::shared_ptr<FakeRendererState> renderer;
  std::shared_ptr<RecordingUi> ui;
  std::shared_ptr<FakeDrafts> drafts;
  std::shared_ptr<ExportJobs> exports;
  std::optional<core::Sender<WorkerMsg>> sender;
  std::optional<MessageQueue> queue;
  std::optional<core::Receiver<ThumbRequest>> thumbs;
  std::optional<core::Receiver<StripMsg>> strips;
  std::optional<core::Receiver<ProxyMsg>> proxies;
  std::optional<WorkerCore> core;
};

// An edit handler for tests: a track added per message, so edits can be
// sent through the handler table.
inline EditHandlers handlers_with_track_edits() {
  EditHandlers h;
  h.by_variant[msg_index<msg::RenameTrack>()] = [](WorkerState& s, WorkerMsg&) {
    (void)s.engine.apply(commands::EditCommand::AddTrack{models::TrackKind::Video, "T", std::nullopt, false});
    publish_projection(s.engine, s.ui);
  };
  h.by_variant[msg_index<msg::RemoveTrack>()] = [](WorkerState& s, WorkerMsg& m) {
    const auto& order = s.engine.project().timeline.order;
    if (!order.empty()) (void)s.engine.apply(commands::EditCommand::RemoveTrack{order.back()});
    (void)m;
  };
  return h;
}

// A file path inside a fresh temporary directory.
class TempDirFile {
 public:
  explicit TempDirFile(std::string_view prefix, std::string_view name = "project.velmora")
      : dir_(prefix), name_(name) {}
  [[nodiscard]] std::filesystem::path path() const { return dir_.path() / name_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  test_support::TempDir dir_;
  std::string name_;
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes = "x") {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace velmora::worker::testing
