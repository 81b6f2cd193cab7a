// Proxy files: names, sizes, the sweep, and the worker's loop through the
// codec test backend with an encoder that writes its partial file, holding
// back for the user, letting a cache move through and stopping on shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "media/proxy.hpp"
#include "velmora/core/log.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/render/renderer.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::media::proxy {
namespace {

namespace dt = decoder::testing;
using namespace std::chrono_literals;

TEST(ProxyNames, SizesKeepTheShapeWithinNineHundredSixty) {
  struct Row {
    std::uint32_t w, h, want_w, want_h;
  };
  for (const Row& r : std::vector<Row>{{3840, 2160, 960, 540},
                                       {4096, 2160, 960, 506},  // 506.25
                                       {2160, 3840, 540, 960},
                                       {1921, 1080, 960, 540},  // 539.7
                                       {960, 400, 960, 400},
                                       {0, 0, 1, 1},
                                       {100000, 1, 960, 1}}) {
    EXPECT_EQ(proxy_size(r.w, r.h), std::make_pair(r.want_w, r.want_h)) << r.w << "x" << r.h;
  }
}

TEST(ProxyNames, HashIsFnv1aOverPathSizeAndTime) {
  // Reference values of 64-bit FNV-1a, computed apart from this code.
  EXPECT_EQ(proxy_hash("/media/clip.mp4", 1234, 5678), 0x99df3b2fa84208f2ULL);
  EXPECT_NE(proxy_hash("/media/clip.mp4", 1234, 5679), proxy_hash("/media/clip.mp4", 1234, 5678));

  test_support::TempDir dir("velmora-proxy-names");
  const auto source = dir.write("clip.mp4", "0123456789");
  const auto first = proxy_output_path(dir / "proxies", source);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent_path(), dir / "proxies");
  const std::string name = first->filename().string();
  ASSERT_EQ(name.size(), 20U);
  EXPECT_TRUE(name.ends_with(".mp4"));
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 16U);
  EXPECT_EQ(proxy_output_path(dir / "proxies", source), first);  // found again

  // Touching the source gives a new name; a missing source gives none.
  std::filesystem::last_write_time(source, std::filesystem::last_write_time(source) + 1s);
  EXPECT_NE(proxy_output_path(dir / "proxies", source), first);
  EXPECT_FALSE(proxy_output_path(dir / "proxies", dir / "gone.mp4"));

  // Invalid UTF-8 bytes are hashed as U+FFFD: two such names collide.
  const auto a = dir.write("x\xfe.mp4", "same");
  const auto b = dir.write("x\xff.mp4", "same");
  std::filesystem::last_write_time(b, std::filesystem::last_write_time(a));
  EXPECT_EQ(proxy_output_path(dir.path(), a), proxy_output_path(dir.path(), b));
  EXPECT_EQ(partial_path(dir / "0123456789abcdef.mp4"), dir / "0123456789abcdef.part.mp4");
}

TEST(ProxyNames, SweepRemovesOnlyPartialFiles) {
  test_support::TempDir dir("velmora-proxy-sweep");
  const auto stale = dir.write("0123456789abcdef.part.mp4", "x");
  const auto done = dir.write("0123456789abcdef.mp4", "x");
  std::filesystem::create_directories(dir / "nested");
  const auto nested = dir.write("nested/ffffffffffffffff.part.mp4", "x");
  sweep_partials(dir.path());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_TRUE(std::filesystem::exists(nested));  // sub-folders are not entered
  sweep_partials(dir / "missing");               // left alone, no throw
}

TEST(ProxyHoldBack, DecidesFromGateMoveAndStop) {
  ui::InteractionGate gate;
  const auto t0 = gate.origin;
  gate.record_scrub(t0 + 1000ms);
  struct Row {
    const char* name;
    bool playing;
    std::chrono::milliseconds at;
    bool moving, stopping;
    HoldBack want;
  };
  for (const Row& r : std::vector<Row>{
           {"quiet", false, 2000ms, false, false, HoldBack::Go},
           {"quiet with a move waiting", false, 2000ms, true, false, HoldBack::Go},
           {"scrubbed 499 ms ago", false, 1499ms, false, false, HoldBack::Wait},
           {"scrubbed 500 ms ago", false, 1500ms, false, false, HoldBack::Go},
           {"playing", true, 5000ms, false, false, HoldBack::Wait},
           {"playing with a move waiting", true, 5000ms, true, false, HoldBack::CancelForMove},
           {"stopping", false, 5000ms, false, true, HoldBack::CancelForStop},
       }) {
    gate.playback_active = r.playing;
    EXPECT_EQ(hold_back(gate, t0 + r.at, r.moving, r.stopping), r.want) << r.name;
  }
}

// An encoder standing in for the platform's: writes a byte per frame into the
// file it was opened on, as a real one fills its partial file.
class FileWritingEncoder final : public decoder::VideoEncoder {
 public:
  explicit FileWritingEncoder(const std::filesystem::path& path) : out_(path, std::ios::binary) {}
  std::expected<void, core::EncodeError> encode_video_frame(const decoder::VideoFrame&) override {
    out_.put('f');
    out_.flush();
    return {};
  }
  std::expected<void, core::EncodeError> encode_audio(std::span<const float>, core::RationalTime) override {
    return std::unexpected(core::EncodeError::unsupported("picture only"));
  }
  std::expected<void, core::EncodeError> finish() override {
    out_.close();
    return {};
  }

 private:
  std::ofstream out_;
};

struct Opened {
  std::filesystem::path path;
  decoder::EncoderConfig config;
};

class ProxyLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto renderer = render::Renderer::new_headless(); !renderer) {
      const std::string message = renderer.error().message();
      if (message.find("no GPU adapter available") != std::string::npos) GTEST_SKIP() << message;
    }
    auto layout = storage::StorageLayout::create(dir.path() / "cache");
    ASSERT_TRUE(layout);
    shared.emplace(std::move(*layout));
    folder = *shared->resolve(storage::CacheId::Proxies);
    source = dir.write("big.mp4", "not decoded: the backend answers");
    backend->add_media(source, core::MediaInfo{{30, 1}, 6, 3840, 2160, true, false});
    backend->add_video(source, [] {
      return std::make_unique<dt::SyntheticVideoStream>(
          dt::SyntheticVideoStream::Options{.width = 64, .height = 36, .frame_rate = {30, 1}, .frame_count = 6});
    });
    backend->set_encoder_factory([this](const std::filesystem::path& path, const decoder::EncoderConfig& config)
                                     -> std::expected<std::unique_ptr<decoder::VideoEncoder>, core::EncodeError> {
      {
        const std::lock_guard lock(mutex);
        opened.push_back({path, config});
      }
      return std::make_unique<FileWritingEncoder>(path);
    });
    gate->origin = base;
  }

  ProxyEnv env() {
    ProxyEnv e;
    e.gate = gate;
    e.storage = shared;
    e.report = [this](std::uint64_t media, const std::string& src, const std::filesystem::path& proxy) {
      const std::lock_guard lock(mutex);
      reports.push_back({media, src, proxy});
    };
    e.now = [this] { return base + std::chrono::milliseconds(fake_ms.load()); };
    e.sleep = [this](std::chrono::milliseconds d) {
      ++sleeps;
      fake_ms += d.count();
      if (on_sleep) on_sleep();
    };
    return e;
  }
  ProxyMsg request(std::uint32_t w = 3840, std::uint32_t h = 2160) { return ProxyMsg{source.string(), 42, w, h}; }
  std::vector<Opened> opened_now() {
    const std::lock_guard lock(mutex);
    return opened;
  }

  struct Report {
    std::uint64_t media;
    std::string src;
    std::filesystem::path proxy;
  };

  test_support::TempDir dir{"velmora-proxy-loop"};
  std::shared_ptr<dt::TestCodecBackend> backend = std::make_shared<dt::TestCodecBackend>();
  dt::ScopedCodecBackend installed{backend};
  std::optional<storage::SharedStorageLayout> shared;
  std::filesystem::path folder;
  std::filesystem::path source;
  std::shared_ptr<ui::InteractionGate> gate = std::make_shared<ui::InteractionGate>();
  ui::InteractionGate::Clock::time_point base = ui::InteractionGate::Clock::now();
  std::atomic<std::int64_t> fake_ms{0};
  std::atomic<int> sleeps{0};
  std::function<void()> on_sleep;
  std::mutex mutex;
  std::vector<Opened> opened;
  std::vector<Report> reports;
};

TEST_F(ProxyLoopTest, WritesThePartialThenTheProxyAndFindsItAgain) {
  std::filesystem::create_directories(folder);
  const auto stale = folder / "00000000deadbeef.part.mp4";
  std::ofstream(stale) << "left by a crash";
  core::log::Capture log;
  ProxyLoop loop(env());

  loop.handle(request(1920, 1080));  // not above 1920: nothing at all
  EXPECT_TRUE(opened_now().empty());
  EXPECT_TRUE(std::filesystem::exists(stale));

  loop.handle(request());
  EXPECT_FALSE(std::filesystem::exists(stale));
  const auto proxy = *proxy_output_path(folder, source);
  ASSERT_EQ(opened_now().size(), 1U);
  const Opened first = opened_now().front();
  EXPECT_EQ(first.path, partial_path(proxy));
  EXPECT_EQ(first.config.video.width, 960U);
  EXPECT_EQ(first.config.video.height, 540U);
  EXPECT_EQ(first.config.keyframe_interval, std::optional<std::uint32_t>(15));
  EXPECT_FALSE(first.config.audio);  // picture only
  EXPECT_FALSE(std::filesystem::exists(partial_path(proxy)));
  ASSERT_TRUE(std::filesystem::exists(proxy));
  EXPECT_EQ(std::filesystem::file_size(proxy), 5U);  // one frame shorter than probed
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].media, 42U);
  EXPECT_EQ(reports[0].src, source.string());
  EXPECT_EQ(reports[0].proxy, proxy);
  const auto generated = log.first("proxy generated");
  ASSERT_TRUE(generated);
  EXPECT_EQ(generated->field("frames"), "5");

  loop.handle(request());
  EXPECT_EQ(opened_now().size(), 1U);  // not made again
  EXPECT_EQ(reports.size(), 2U);
  EXPECT_TRUE(log.first("proxy already on disk"));
}

TEST_F(ProxyLoopTest, FailuresAreLoggedAndNotReported) {
  core::log::Capture log;
  const auto image = dir.write("still.png", "x");
  backend->add_media(image, core::MediaInfo{{1000, 1}, 0, 4000, 3000, false, true});
  ProxyLoop loop(env());
  loop.handle(ProxyMsg{image.string(), 1, 4000, 3000});
  loop.handle(ProxyMsg{(dir / "missing.mp4").string(), 2, 4000, 3000});  // dropped quietly
  EXPECT_TRUE(reports.empty());
  const auto failed =
      log.find([](const core::log::Event& e) { return e.message.starts_with("proxy generation failed"); });
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(failed[0].message, "proxy generation failed: still image needs no proxy");

  ProxyEnv without = env();
  without.storage.reset();
  ProxyLoop homeless(std::move(without));
  homeless.handle(request());
  EXPECT_TRUE(log.first("proxy cache has no disk path"));
}

TEST_F(ProxyLoopTest, HoldsBackWhileTheUserScrubsThenGoesOn) {
  gate->record_scrub(base);  // 500 ms of quiet needed from now
  ProxyLoop loop(env());
  loop.handle(request());
  EXPECT_EQ(sleeps.load(), 5);
  EXPECT_EQ(reports.size(), 1U);
}

TEST_F(ProxyLoopTest, AMoveWaitingWhileHeldBackCancelsAndReleasesTheLease) {
  gate->playback_active = true;
  core::log::Capture log;
  std::future<bool> moved;
  on_sleep = [&] {
    if (sleeps > 40) gate->playback_active = false;  // bounded, should the move not cancel it
    if (moved.valid()) return;
    // The settings page moves the proxy cache while the user plays.
    moved = std::async(std::launch::async, [&] {
      auto target = storage::StorageLayout::create(dir.path() / "elsewhere");
      const std::function<std::expected<void, std::string>(const storage::StorageLayout&,
                                                           const storage::StorageLayout&)>
          op = [](const auto&, const auto&) -> std::expected<void, std::string> { return {}; };
      return shared->transition<std::string>(0, std::move(*target), op).has_value();
    });
    while (!shared->transition_waiting()) std::this_thread::sleep_for(1ms);
  };
  ProxyLoop loop(env());
  loop.handle(request());
  ASSERT_TRUE(moved.valid());
  ASSERT_EQ(moved.wait_for(2s), std::future_status::ready) << "the move still waits for the proxy's lease";
  EXPECT_TRUE(moved.get());
  const auto proxy = *proxy_output_path(folder, source);
  ASSERT_EQ(opened_now().size(), 1U);
  EXPECT_FALSE(std::filesystem::exists(opened_now()[0].path));  // partial removed
  EXPECT_FALSE(std::filesystem::exists(proxy));
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(log.first("proxy generation cancelled: the proxy cache is moving"));
  EXPECT_FALSE(log.find([](const core::log::Event& e) { return e.level == core::log::Level::Error; }).size());
}

TEST_F(ProxyLoopTest, ShutdownCancelsARunningExportAndJoins) {
  gate->playback_active = true;  // the export waits for the user forever
  ProxyEnv e = env();
  e.now = [] { return ui::InteractionGate::Clock::now(); };
  e.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  auto worker = ProxyWorker::spawn(std::move(e));
  ASSERT_TRUE(worker);
  (void)(*worker)->sender().send(request());
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (opened_now().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(opened_now().size(), 1U);
  const auto partial = opened_now()[0].path;
  EXPECT_TRUE(std::filesystem::exists(partial));
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE((*worker)->shutdown(t0 + 2s));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace velmora::media::proxy
