#pragma once
// The preview worker's loop, written as steps over (message or deadline, now)
// so that its deadlines are tested without sleeping, and the thin thread
// around it ("velmora-preview") with its start-up handshake and a bounded,
// joined shutdown.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "velmora/core/channel.hpp"
#include "worker/handle.hpp"
#include "worker/state.hpp"

namespace velmora::worker {

// The worker's receiving end, able to tell whether anything waits without
// taking it.
class MessageQueue {
 public:
  explicit MessageQueue(core::Receiver<WorkerMsg> receiver) : receiver_(std::move(receiver)) {}

  std::optional<WorkerMsg> try_next();
  // Nothing waiting right now (a message found is kept for try_next).
  bool empty();
  // True once every sender is gone and nothing is left.
  bool disconnected();
  // Waits for a message until `deadline` (forever without one).
  std::expected<WorkerMsg, core::RecvTimeoutError> wait(std::optional<Instant> deadline);

 private:
  core::Receiver<WorkerMsg> receiver_;
  std::optional<WorkerMsg> peeked_;
  bool disconnected_ = false;
};

inline constexpr auto kFollowUpDelay = std::chrono::milliseconds(250);
inline constexpr auto kAutosaveDelay = std::chrono::milliseconds(300);

class WorkerCore {
 public:
  explicit WorkerCore(WorkerState state) : state_(std::move(state)) {}

  // Step (a) of a turn: a pending render is made once the queue is empty.
  void render_if_idle(MessageQueue& queue);
  // The earlier of the two deadlines (the follow-up when equal).
  [[nodiscard]] std::optional<Instant> next_deadline() const;
  // A message arrived.
  void handle(WorkerMsg message, MessageQueue& queue);
  // The wait ran out: fires the deadline that is due at the state's now.
  void fire_deadline();
  // Every sender is gone: pending edits of a bound session are saved.
  void finish();

  enum class Turn : std::uint8_t { Handled, Fired, Idle, Disconnected };
  // One turn without waiting: the idle render, then a queued message, else a
  // deadline that is due, else nothing.
  Turn step(MessageQueue& queue);

  WorkerState& state() { return state_; }

 private:
  void frame_drain(std::int64_t tick, MessageQueue& queue);
  void override_drain(WorkerMsg first, MessageQueue& queue);
  void apply_live(WorkerMsg& message);
  void rearm_autosave(std::size_t index);
  void render(std::int64_t tick, bool exact);

  WorkerState state_;
};

// Transform gestures as the loop (and the dispatcher inside a drain) run them.
void begin_gesture(WorkerState& state, const std::string& clip, std::int64_t tick);
// Leaves sprite mode, and drops a transform override the gesture left so the
// preview shows the committed picture again.
void abandon_gesture(WorkerState& state);

struct PreviewSession {
  std::int64_t duration_ticks = 0;
  std::uint32_t rate_num = 0;
  std::uint32_t rate_den = 1;
};

// What the worker is started with.
struct WorkerStart {
  std::size_t history_depth = 100;
  // Builds the engine's renderer on the worker thread.
  std::function<engine::RendererResult()> make_renderer;
  UiSink sink;
  EditHandlers handlers;
  std::shared_ptr<Drafts> drafts;
  ExportRunner export_runner;
  NowFn now;  // defaults to the steady clock
};

class StartingPreviewWorker;

class PreviewWorker {
 public:
  // Starts the thread and waits for its start-up reply.
  static std::expected<std::unique_ptr<PreviewWorker>, std::string> spawn(WorkerStart start);
  // Starts the thread without waiting: the starter goes on with other work
  // while the worker builds its engine (the GPU context takes a while), then
  // takes the reply with `StartingPreviewWorker::wait`.
  static std::expected<StartingPreviewWorker, std::string> launch(WorkerStart start);

  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;
  ~PreviewWorker();

  [[nodiscard]] WorkerHandle handle() const;
  [[nodiscard]] const PreviewSession& session() const { return session_; }

  // Closes the worker's channel and joins the worker (queued messages are
  // still served and a dirty bound session is saved), then cancels and joins
  // a running export; waits about `budget` in all and logs what did not end.
  // Handles still held elsewhere cannot keep the worker alive: their sends
  // fail from then on. True when everything ended.
  bool shutdown(std::chrono::milliseconds budget = std::chrono::seconds(2));

 private:
  PreviewWorker() = default;

  std::optional<core::Sender<WorkerMsg>> sender_;
  std::thread thread_;
  std::shared_future<void> finished_;
  std::shared_ptr<ExportJobs> exports_;
  PreviewSession session_;

  friend class StartingPreviewWorker;
};

// A preview worker whose start-up reply has not been taken yet. Dropped
// without waiting, the worker finds its starter gone and ends.
class StartingPreviewWorker {
 public:
  // Blocks until the start-up reply: the running worker, or what failed.
  std::expected<std::unique_ptr<PreviewWorker>, std::string> wait() &&;

 private:
  friend class PreviewWorker;
  StartingPreviewWorker(std::unique_ptr<PreviewWorker> worker,
                        core::Receiver<std::expected<PreviewSession, std::string>> handshake,
                        core::Sender<WorkerMsg> sender)
      : worker_(std::move(worker)), handshake_(std::move(handshake)), sender_(std::move(sender)) {}

  // Declared first, so it is joined after the reply channel has gone.
  std::unique_ptr<PreviewWorker> worker_;
  core::Receiver<std::expected<PreviewSession, std::string>> handshake_;
  core::Sender<WorkerMsg> sender_;
};

// The thread body: engine, handshake, first publication, then the loop until
// every sender is gone.
std::expected<void, std::string> worker_main(WorkerStart start, std::shared_ptr<ExportJobs> exports,
                                             core::Receiver<WorkerMsg> receiver,
                                             core::Sender<std::expected<PreviewSession, std::string>> handshake);

}  // namespace velmora::worker
