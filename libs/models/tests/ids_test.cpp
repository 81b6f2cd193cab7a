#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "velmora/models/ids.hpp"

namespace velmora::models {
namespace {

// The counters are process-wide and other suites of this binary hand out ids
// too: each test starts from fresh counters and puts the old values back, so
// the suites pass in any order and repeated.
class Ids : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto all = counters();
    for (std::size_t i = 0; i < all.size(); ++i) saved_[i] = all[i]->exchange(1);
  }
  void TearDown() override {
    const auto all = counters();
    for (std::size_t i = 0; i < all.size(); ++i) all[i]->store(saved_[i]);
  }

 private:
  static std::array<std::atomic<std::uint64_t>*, 7> counters() {
    return {&ClipId::counter(), &TrackId::counter(),    &MediaId::counter(),  &MarkerId::counter(),
            &LinkId::counter(), &TemplateId::counter(), &ProjectId::counter()};
  }
  std::array<std::uint64_t, 7> saved_{};
};

TEST_F(Ids, FreshCountersStartAtOneIndependently) {
  EXPECT_EQ(TemplateId::next().value().value(), 1U);
  EXPECT_EQ(ProjectId::next().value().value(), 1U);
  EXPECT_EQ(TemplateId::next().value().value(), 2U);
}

TEST_F(Ids, ObserveRaisesNeverLowers) {
  MarkerId::observe(MarkerId(41));
  EXPECT_EQ(MarkerId::next().value().value(), 42U);
  MarkerId::observe(MarkerId(10));  // below the counter: no change
  MarkerId::observe(MarkerId(0));
  EXPECT_EQ(MarkerId::next().value().value(), 43U);
  MarkerId::observe(MarkerId(50));
  MarkerId::observe(MarkerId(50));
  EXPECT_EQ(MarkerId::next().value().value(), 51U);
}

TEST_F(Ids, TopOfRangeIsRefusedNotWrapped) {
  LinkId::observe(LinkId(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(LinkId::counter().load(), std::numeric_limits<std::uint64_t>::max());
  const auto next = LinkId::next();
  ASSERT_FALSE(next.has_value());
  EXPECT_EQ(next.error().message(), "invalid parameter: no LinkId left to hand out");
  EXPECT_EQ(LinkId::counter().load(), std::numeric_limits<std::uint64_t>::max());
}

TEST_F(Ids, ConcurrentNextNeverRepeats) {
  constexpr int kThreads = 4;
  constexpr int kPer = 2000;
  std::vector<std::vector<std::uint64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPer; ++i) {
        seen[t].push_back(MediaId::next().value().value());
        if (i % 7 == 0) MediaId::observe(MediaId(static_cast<std::uint64_t>(i)));
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::uint64_t> all;
  for (const auto& v : seen) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPer));
}

TEST_F(Ids, PrintedForms) {
  EXPECT_EQ(ClipId(7).display(), "ClipId#7");
  EXPECT_EQ(fmt::format("{}", MarkerId(12)), "MarkerId#12");
  EXPECT_EQ(TrackId(3).debug(), "TrackId(3)");
  EXPECT_LT(ClipId(3), ClipId(9));
}

}  // namespace
}  // namespace velmora::models
