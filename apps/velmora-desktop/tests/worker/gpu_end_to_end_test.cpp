// The real headless GPU renderer behind the worker: a dropped red picture is
// drawn, undone, and served again from the frame cache.
#include <gtest/gtest.h>

#include <thread>

#include "velmora/render/export.hpp"
#include "worker/gpu_renderer.hpp"
#include "worker/worker_loop.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class GpuWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto probe = make_gpu_renderer(); !probe) {
      const std::string message = probe.error().message();
      if (message.find("no GPU adapter available") != std::string::npos) GTEST_SKIP() << message;
      FAIL() << message;
    }
    WorkerStart start;
    start.sink.ui = ui;
    start.drafts = drafts;
    auto spawned = PreviewWorker::spawn(std::move(start));
    ASSERT_TRUE(spawned) << spawned.error();
    worker = std::move(*spawned);
  }

  template <class Pred>
  bool wait_for(Pred pred) {
    for (int i = 0; i < 500; ++i) {
      if (ui->locked(pred)) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  std::size_t frames() {
    return ui->locked([&] { return ui->frames.size(); });
  }
  PreviewFrame last_frame() {
    return ui->locked([&] { return ui->frames.back(); });
  }
  static std::array<std::uint8_t, 4> centre(const PreviewFrame& f) {
    const std::size_t at = (std::size_t{f.height / 2} * f.width + f.width / 2) * 4;
    return {(*f.pixels)[at], (*f.pixels)[at + 1], (*f.pixels)[at + 2], (*f.pixels)[at + 3]};
  }

  std::shared_ptr<testing::RecordingUi> ui = std::make_shared<testing::RecordingUi>();
  std::shared_ptr<testing::FakeDrafts> drafts = std::make_shared<testing::FakeDrafts>();
  std::unique_ptr<PreviewWorker> worker;
  test_support::TempDir dir{"velmora-gpu-worker"};
};

TEST_F(GpuWorker, DroppedPictureIsDrawnUndoneAndServedFromTheCache) {
  core::RgbaImage red = core::RgbaImage::transparent(64, 36);
  for (std::size_t i = 0; i < red.pixels.size(); i += 4) {
    red.pixels[i] = 255;
    red.pixels[i + 3] = 255;
  }
  auto png = render::encode_png(red);
  ASSERT_TRUE(png);
  const fs::path file = dir.path() / "red.png";
  testing::write_file(file, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));

  auto handle = worker->handle();
  std::atomic<bool> cancel{false};
  ASSERT_TRUE(handle.new_project_rpc_with_cancel(cancel));
  handle.send(msg::SetViewport{320, 180});
  handle.send(msg::DropFiles{msg::DropTarget{0, 0}, {file}});
  ASSERT_TRUE(wait_for([&] { return !ui->frames.empty() && ui->projections.back().project.media.size() == 1; }));
  // The drop renders after itself: wait for the frame that shows it.
  ASSERT_TRUE(wait_for([&] {
    if (ui->frames.empty()) return false;
    const auto c = centre(ui->frames.back());
    return c[0] > 200 && c[1] < 40;
  }));

  handle.send(msg::Undo{});
  ASSERT_TRUE(wait_for([&] {
    const auto c = centre(ui->frames.back());
    return c[0] < 40;
  }));

  handle.send(msg::Redo{});
  ASSERT_TRUE(wait_for([&] { return centre(ui->frames.back())[0] > 200; }));
  const std::size_t before = frames();
  const PreviewFrame shown = last_frame();
  handle.send(msg::RenderFrame{0});
  ASSERT_TRUE(wait_for([&] { return ui->frames.size() > before; }));
  EXPECT_EQ(last_frame().pixels.get(), shown.pixels.get());  // the cached buffer itself, no copy
}

}  // namespace
}  // namespace velmora::worker
