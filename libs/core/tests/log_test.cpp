#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "velmora/core/log.hpp"

namespace velmora::core::log {
namespace {

using std::chrono::system_clock;

// Every test starts and ends with the default filter.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { set_filter("info"); }
  void TearDown() override { set_filter("info"); }
};

TEST(LogLevel, ParsesNamesCaseInsensitively) {
  struct Case {
    const char* text;
    std::optional<Level> level;
  };
  const Case cases[] = {
      {"trace", Level::Trace}, {"DEBUG", Level::Debug}, {"Info", Level::Info}, {"wArN", Level::Warn},
      {"error", Level::Error}, {"off", std::nullopt},   {"", std::nullopt},    {"warning", std::nullopt},
      {"info ", std::nullopt}, {"3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_level(c.text), c.level) << c.text;
  EXPECT_EQ(level_name(Level::Warn), "WARN");
  EXPECT_EQ(level_name(Level::Trace), "TRACE");
}

struct Probe {
  Level level;
  const char* target;
  bool enabled;
};

struct FilterCase {
  const char* text;
  std::vector<Probe> probes;
};

TEST(LogFilter, ValidSpecs) {
  const std::vector<FilterCase> cases = {
      {"", {{Level::Info, "a", true}, {Level::Debug, "a", false}}},
      {" , ,", {{Level::Info, "a", true}, {Level::Debug, "a", false}}},
      {"debug", {{Level::Debug, "velmora_engine::engine", true}, {Level::Trace, "x", false}}},
      {"WARN", {{Level::Warn, "x", true}, {Level::Info, "x", false}}},
      {"off", {{Level::Error, "x", false}, {Level::Error, "velmora_engine", false}}},
      {"Off,velmora_engine=error", {{Level::Error, "velmora_engine::engine", true}, {Level::Error, "other", false}}},
      // Target directives match whole "::" components only.
      {"velmora_engine=debug",
       {{Level::Debug, "velmora_engine", true},
        {Level::Debug, "velmora_engine::engine", true},
        {Level::Debug, "velmora_engine2", false},
        {Level::Debug, "velmora_engine_x::engine", false},
        {Level::Debug, "velmora", false},
        {Level::Info, "velmora_engine2", true},
        {Level::Trace, "velmora_engine::engine", false}}},
      // The longest matching directive wins, whatever the order.
      {"warn,velmora_engine=trace,velmora_engine::engine=error",
       {{Level::Trace, "velmora_engine::import", true},
        {Level::Warn, "velmora_engine::engine", false},
        {Level::Error, "velmora_engine::engine::save", true},
        {Level::Trace, "velmora_engine::engine2", true},
        {Level::Info, "velmora_desktop", false}}},
      {"velmora_engine::engine=error,velmora_engine=trace,warn",
       {{Level::Trace, "velmora_engine::import", true}, {Level::Warn, "velmora_engine::engine", false}}},
      {"info,velmora_desktop=off",
       {{Level::Error, "velmora_desktop::preview_worker::clipboard", false}, {Level::Info, "velmora_engine", true}}},
      {" debug , velmora_engine = warn ,", {{Level::Debug, "x", true}, {Level::Info, "velmora_engine::engine", false}}},
      // A later directive for the same target (or the default) replaces an earlier one.
      {"velmora_engine=debug,velmora_engine=error,trace,info",
       {{Level::Warn, "velmora_engine", false}, {Level::Debug, "x", false}}},
  };
  for (const auto& c : cases) {
    const auto filter = Filter::parse(c.text);
    ASSERT_TRUE(filter.has_value()) << c.text;
    for (const auto& p : c.probes) {
      EXPECT_EQ(filter->enabled(p.level, p.target), p.enabled)
          << "text '" << c.text << "' level " << level_name(p.level) << " target " << p.target;
    }
  }
}

TEST(LogFilter, InvalidSpecs) {
  const char* texts[] = {"verbose",        "velmora_engine",  "velmora_engine=loud",
                         "=debug",         "velmora_engine=", "debug=",
                         "a=b=c",          "a::=debug",       "::a=debug",
                         "a::::b=debug",   "a:b=debug",       "velmora engine=debug",
                         "debug,nonsense", "info;debug"};
  for (const char* text : texts) EXPECT_FALSE(Filter::parse(text).has_value()) << text;
}

TEST(LogFilter, MostVerbose) {
  EXPECT_EQ(Filter().most_verbose(), Level::Info);
  EXPECT_EQ(Filter::parse("warn,a=trace")->most_verbose(), Level::Trace);
  EXPECT_EQ(Filter::parse("off,a=error")->most_verbose(), Level::Error);
  EXPECT_EQ(Filter::parse("off")->most_verbose(), std::nullopt);
}

TEST_F(LogTest, SetFilterFallsBackToInfo) {
  EXPECT_TRUE(set_filter("velmora_engine=trace,error"));
  EXPECT_TRUE(enabled(Level::Trace, "velmora_engine::engine"));
  EXPECT_FALSE(enabled(Level::Warn, "velmora_desktop"));

  EXPECT_FALSE(set_filter("velmora_engine=trace,bogus"));
  EXPECT_FALSE(enabled(Level::Debug, "velmora_engine::engine"));
  EXPECT_TRUE(enabled(Level::Info, "velmora_engine::engine"));
  EXPECT_TRUE(enabled(Level::Info, "velmora_desktop"));
}

TEST_F(LogTest, InitFromEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    bool parsed;
    bool debug_enabled;
    bool info_enabled;
  };
  const Case cases[] = {
      {"debug", true, true, true},
      {"velmora_engine=error", true, false, true},
      {"bogus", false, false, true},
      {nullptr, true, false, true},
  };
  for (const auto& c : cases) {
    set_filter("off");
    if (c.value != nullptr) {
      ::setenv(kFilterVariable, c.value, 1);
    } else {
      ::unsetenv(kFilterVariable);
    }
    EXPECT_EQ(init_from_env(), c.parsed) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(enabled(Level::Debug, "velmora_desktop"), c.debug_enabled);
    EXPECT_EQ(enabled(Level::Info, "velmora_desktop"), c.info_enabled);
  }
  ::unsetenv(kFilterVariable);
}

system_clock::time_point at_utc(std::chrono::sys_days day, std::chrono::nanoseconds since_midnight) {
  return system_clock::time_point(
      std::chrono::duration_cast<system_clock::duration>(day.time_since_epoch() + since_midnight));
}

TEST(LogFormat, TimeIsRfc3339UtcWithMicroseconds) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  struct Case {
    system_clock::time_point time;
    const char* text;
  };
  const Case cases[] = {
      {system_clock::time_point{}, "1970-01-01T00:00:00.000000Z"},
      {at_utc(sys_days{2024y / March / 5}, 7h + 8min + 9s + 12345us + 999ns), "2024-03-05T07:08:09.012345Z"},
      {at_utc(sys_days{2024y / February / 29}, 23h + 59min + 59s + 999999us), "2024-02-29T23:59:59.999999Z"},
      {system_clock::time_point{} - 1us, "1969-12-31T23:59:59.999999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_time(c.time), c.text);
}

TEST(LogFormat, FieldValuesFromCommonTypes) {
  const std::string owned = "owned";
  const std::string_view view = "view";
  const std::vector<Field> fields = {
      {"b", true},
      {"f", 0.1F},
      {"d", 2.0},
      {"i", -42},
      {"u", std::numeric_limits<std::uint64_t>::max()},
      {"s", owned},
      {"v", view},
      {"c", "literal"},
      {"p", std::filesystem::path("/tmp/a b.velmora")},
  };
  const char* expected[] = {
      "true", "0.1", "2", "-42", "18446744073709551615", "owned", "view", "literal", "/tmp/a b.velmora"};
  ASSERT_EQ(fields.size(), std::size(expected));
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].value, expected[i]) << fields[i].name;
}

TEST(LogFormat, LineLayoutAndEscaping) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  const auto t = at_utc(sys_days{2024y / March / 5}, 7h + 8min + 9s + 12345us);
  struct Case {
    Event event;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{t, Level::Info, "velmora_engine::engine", "project saved", {{"path", "/tmp/p.velmora"}, {"bytes", 120}}},
       "2024-03-05T07:08:09.012345Z  INFO velmora_engine::engine: project saved path=/tmp/p.velmora bytes=120"},
      {{t, Level::Error, "t", "no fields", {}}, "2024-03-05T07:08:09.012345Z ERROR t: no fields"},
      {{t, Level::Warn, "t", "m", {}}, "2024-03-05T07:08:09.012345Z  WARN t: m"},
      {{t, Level::Trace, "t", "m", {}}, "2024-03-05T07:08:09.012345Z TRACE t: m"},
      {{t, Level::Debug, "t", "m", {}}, "2024-03-05T07:08:09.012345Z DEBUG t: m"},
      // Values needing quotes.
      {{t,
        Level::Info,
        "t",
        "m",
        {{"space", "a b"}, {"empty", ""}, {"quote", "say \"hi\""}, {"eq", "a=b"}, {"bs", "C:\\x"}}},
       R"(2024-03-05T07:08:09.012345Z  INFO t: m space="a b" empty="" quote="say \"hi\"" eq="a=b" bs="C:\\x")"},
      // Control characters never break the line.
      {{t, Level::Info, "t", "first\nsecond\r\tthird\x01", {{"text", "l1\nl2"}, {"ctl", "\x1b[0m\x7f"}}},
       R"(2024-03-05T07:08:09.012345Z  INFO t: first\nsecond\r\tthird\x01 text="l1\nl2" ctl="\x1b[0m\x7f")"},
      // Quotes and non-ASCII in a message stay readable; a backslash is doubled.
      {{t, Level::Info, "t", "opened \"clip\" é \\n", {{"name", "é"}}},
       R"(2024-03-05T07:08:09.012345Z  INFO t: opened "clip" é \\n name=é)"},
      // Odd field names are quoted like values.
      {{t, Level::Info, "t", "m", {{"a b", 1}, {"", 2}}}, R"(2024-03-05T07:08:09.012345Z  INFO t: m "a b"=1 ""=2)"},
  };
  for (const auto& c : cases) {
    const std::string line = format_line(c.event);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
}

TEST_F(LogTest, CaptureRecordsEveryLevelAndFields) {
  Capture capture;
  trace("velmora_engine::engine", "t1");
  debug("velmora_engine::import", "probed media", {{"width", 1920}, {"has_audio", false}});
  info("velmora_desktop", "i1", {{"path", "/a"}});
  warn("velmora_desktop", "w1");
  error("velmora_engine::action", "rollback failed", {{"track", "TrackId#3"}});
  VELMORA_LOG_DEBUG("velmora_engine::import", "macro debug", {{"n", 7}});
  VELMORA_LOG_ERROR("x", fmt::format("undo failed ({})", "boom"));

  const auto events = capture.events();
  ASSERT_EQ(events.size(), 7U);
  EXPECT_EQ(events[0].level, Level::Trace);
  EXPECT_EQ(events[1].target, "velmora_engine::import");
  EXPECT_EQ(events[1].field("width"), "1920");
  EXPECT_EQ(events[1].field("has_audio"), "false");
  EXPECT_EQ(events[1].field("height"), std::nullopt);
  EXPECT_EQ(events[5].fields, (std::vector<Field>{{"n", 7}}));
  EXPECT_EQ(events[6].message, "undo failed (boom)");

  EXPECT_TRUE(capture.contains(Level::Error, "velmora_engine::action", "rollback failed"));
  EXPECT_FALSE(capture.contains(Level::Warn, "velmora_engine::action", "rollback failed"));
  EXPECT_EQ(capture.count(Level::Debug), 2U);
  ASSERT_TRUE(capture.first("i1").has_value());
  EXPECT_EQ(capture.first("i1")->field("path"), "/a");
  EXPECT_FALSE(capture.first("missing").has_value());
  EXPECT_EQ(capture.find([](const Event& e) { return e.target.starts_with("velmora_engine"); }).size(), 4U);

  capture.clear();
  EXPECT_EQ(capture.size(), 0U);
}

TEST_F(LogTest, CaptureCollectsFromManyThreads) {
  Capture capture;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) info("worker", "tick", {{"thread", t}, {"i", i}});
    });
  }
  for (auto& th : threads) th.join();
  const auto events = capture.events();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kPerThread));
  // Each thread's events keep their order.
  std::vector<int> next(kThreads, 0);
  for (const auto& e : events) {
    const int t = std::stoi(std::string(*e.field("thread")));
    EXPECT_EQ(std::stoi(std::string(*e.field("i"))), next[static_cast<std::size_t>(t)]++);
  }
}

TEST_F(LogTest, NestedCapturesBothRecordAndStopWhenGone) {
  Capture outer;
  {
    Capture inner;
    info("t", "both");
    EXPECT_EQ(inner.size(), 1U);
  }
  info("t", "outer only");
  EXPECT_EQ(outer.size(), 2U);
}

TEST_F(LogTest, StdoutFollowsFilterAndCaptureMode) {
  set_filter("info");
  {
    Capture capture;  // suppresses
    ::testing::internal::CaptureStdout();
    info("velmora_desktop", "hidden line");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(capture.size(), 1U);
  }
  {
    Capture capture(Stdout::Keep);
    ::testing::internal::CaptureStdout();
    debug("velmora_desktop", "debug line");
    info("velmora_desktop", "shown line", {{"k", "a b"}});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(capture.size(), 2U);
    EXPECT_EQ(out.find("debug line"), std::string::npos);
    EXPECT_NE(out.find("  INFO velmora_desktop: shown line k=\"a b\"\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  }
}

int counted(std::atomic<int>& calls) { return ++calls; }

TEST_F(LogTest, MacrosSkipFormattingWhenDisabled) {
  std::atomic<int> calls{0};
  set_filter("warn,velmora_engine=debug");
  ::testing::internal::CaptureStdout();
  VELMORA_LOG_INFO("velmora_desktop", "skipped", {{"n", counted(calls)}});
  VELMORA_LOG_TRACE("velmora_engine::engine", "skipped", {{"n", counted(calls)}});
  EXPECT_EQ(calls.load(), 0);
  VELMORA_LOG_DEBUG("velmora_engine::engine", "written", {{"n", counted(calls)}});
  VELMORA_LOG(Level::Error, "velmora_desktop", "written too");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_NE(out.find("DEBUG velmora_engine::engine: written n=1"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR velmora_desktop: written too"), std::string::npos) << out;
}

}  // namespace
}  // namespace velmora::core::log
