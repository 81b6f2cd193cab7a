#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "worker/export.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Harness;

models::Project project_at() {
  models::Project p;
  p.timeline.frame_rate = {24, 1};
  return p;
}

TEST(ExportSettings, HeightKeepsTheAspectInSixtyFourBits) {
  const auto base = render::ExportSettings::for_project(project_at());
  ASSERT_GT(base.height, 0U);
  struct Case {
    std::optional<std::uint32_t> height;
    std::optional<std::int32_t> fps;
  };
  const Case cases[] = {{720, std::nullopt}, {3000000, 0}, {0, -5}, {std::nullopt, 60}};
  for (const Case& c : cases) {
    const auto s = export_settings_for(project_at(), ExportRequest{"/tmp/x.mp4", c.height, c.fps});
    if (c.height && *c.height != 0) {
      const std::uint64_t expected = (std::uint64_t{*c.height} * base.width + base.height / 2) / base.height;
      EXPECT_EQ(s.width, static_cast<std::uint32_t>(expected & ~1ULL)) << *c.height;
      EXPECT_EQ(s.height, *c.height & ~1U);
    } else {
      EXPECT_EQ(s.height, base.height);
    }
    const core::Rational rate = (c.fps && *c.fps > 0) ? core::Rational{*c.fps, 1} : core::Rational{24, 1};
    EXPECT_EQ(s.frame_rate, rate);
  }
}

// Scripted exports: progress steps, then an outcome, optionally held until
// the test lets it go.
struct ScriptedExport {
  std::uint64_t frames = 3;
  bool hold = false;
  std::mutex mutex;
  std::condition_variable cv;
  bool released = false;
  std::atomic<int> runs{0};

  ExportRunner runner() {
    return [this](const models::Project&, const fs::path&, const render::ExportSettings&,
                  const render::ExportProgress& progress) -> std::expected<std::uint64_t, render::RenderError> {
      ++runs;
      for (std::uint64_t i = 0; i <= frames; ++i) {
        if (!progress(i, frames)) return std::unexpected(render::RenderError(render::render_error::Cancelled{}));
        if (hold && i == 0) {
          std::unique_lock lock(mutex);
          cv.wait_for(lock, 5s, [&] { return released; });
        }
      }
      return frames;
    };
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
  }
};

TEST(ExportJobs, FinishedExportPublishesStartProgressAndOneFinalState) {
  ScriptedExport script;
  Harness h({}, script.runner());
  h.send(msg::StartExport{ExportRequest{"/tmp/velmora-out.mp4", std::nullopt, std::nullopt}});
  h.settle();
  ASSERT_TRUE(h.exports->wait(5s));
  const auto states = h.ui->locked([&] { return h.ui->exports; });
  ASSERT_GE(states.size(), 3U);
  EXPECT_TRUE(states.front().running);
  EXPECT_EQ(states.back().status_text.find("Saved "), 0U);
  EXPECT_NE(states.back().status_text.find("\u00d7"), std::string::npos);
  EXPECT_TRUE(states.back().done);
  EXPECT_EQ(states.back().frames_done, 3U);
  EXPECT_FALSE(h.exports->running());
}

TEST(ExportJobs, SecondStartIsRefusedAndCancelEndsTheRunningOne) {
  ScriptedExport script;
  script.hold = true;
  Harness h({}, script.runner());
  h.send(msg::StartExport{ExportRequest{"/tmp/velmora-a.mp4", std::nullopt, std::nullopt}});
  h.send(msg::StartExport{ExportRequest{"/tmp/velmora-b.mp4", std::nullopt, std::nullopt}});
  h.send(msg::CancelExport{});
  h.settle();
  script.release();
  ASSERT_TRUE(h.exports->wait(5s));
  EXPECT_EQ(script.runs.load(), 1);
  const auto states = h.ui->locked([&] { return h.ui->exports; });
  EXPECT_EQ(states.back().status_text, "Export cancelled");
  EXPECT_TRUE(states.back().failed);
  // Cancelled with nothing running: the next export starts normally.
  h.send(msg::CancelExport{});
  script.hold = false;
  h.send(msg::StartExport{ExportRequest{"/tmp/velmora-c.mp4", std::nullopt, std::nullopt}});
  h.settle();
  ASSERT_TRUE(h.exports->wait(5s));
  EXPECT_TRUE(h.ui->locked([&] { return h.ui->exports.back().done; }));
}

TEST(ExportJobs, RefusesToWriteOverTheProjectOrItsMedia) {
  ScriptedExport script;
  Harness h({}, script.runner());
  test_support::TempDir dir("velmora-export");
  const fs::path project_file = dir.path() / "project.velmora";
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{project_file}));
  const fs::path media = dir.path() / "clip.mp4";
  testing::write_file(media);
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Import{media}));
  for (const fs::path& target : {project_file, dir.path() / "." / "clip.mp4"}) {
    h.send(msg::StartExport{ExportRequest{target, std::nullopt, std::nullopt}});
    h.settle();
    const auto last = h.ui->locked([&] { return h.ui->exports.back(); });
    EXPECT_TRUE(last.failed) << target;
    EXPECT_EQ(last.status_text.find("Export failed to start: "), 0U) << last.status_text;
  }
  EXPECT_EQ(script.runs.load(), 0);
  EXPECT_FALSE(h.exports->running());
}

TEST(ExportState, ProgressAndCountersFitTheUi) {
  EXPECT_EQ(export_progress(ExportState{"", 5, 0, true, false, false}), 0.0F);
  EXPECT_EQ(export_progress(ExportState{"", 9, 4, true, false, false}), 1.0F);
  EXPECT_EQ(clamp_ui_count(5'000'000'000ULL), 2147483647);
}

}  // namespace
}  // namespace velmora::worker
