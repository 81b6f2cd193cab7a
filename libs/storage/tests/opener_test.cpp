#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "velmora/storage/opener.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(Opener, ParsesTargets) {
  TempDir dir;
  const std::string existing = dir.path().string();
  EXPECT_EQ(parse_target("  https://example.com/a?b=1 \n").value(),
            ExternalTarget(ExternalUrl{"https://example.com/a?b=1"}));
  EXPECT_EQ(parse_target("HTTP://X").value(), ExternalTarget(ExternalUrl{"HTTP://X"}));
  EXPECT_EQ(parse_target("\u3000" + existing + " ").value(), ExternalTarget(ExternalPath{existing}));
  EXPECT_EQ(parse_target(std::string(8192 / 2, 'a') + std::string(8192 / 2, 'b')).error(),
            "external path must be absolute");
  std::string two_byte;
  for (int k = 0; k < 8192; ++k) two_byte += "é";
  EXPECT_EQ(parse_target("https://" + two_byte).error(), "external target is too long");
  EXPECT_EQ(parse_target("/" + two_byte.substr(2)).error(),
            "external path does not exist");  // 8192 characters: not too long
  const struct {
    std::string text;
    const char* error;
  } refusals[] = {
      {" \t ", "external target must not be empty"},
      {std::string(8193, 'a'), "external target is too long"},
      {"/tmp/a\tb", "external target contains control characters"},
      {"https://a\u0085b", "external target contains control characters"},
      {"ftp://example.com", "external URLs must use http or https"},
      {"file:///etc/passwd", "external URLs must use http or https"},
      {"https://", "external URL is malformed"},
      {"https:// example.com", "external URL is malformed"},
      {"https://a\u00a0b", "external URL is malformed"},
      {"relative/path", "external path must be absolute"},
      {existing + "/missing", "external path does not exist"},
  };
  for (const auto& r : refusals) EXPECT_EQ(parse_target(r.text).error(), r.error) << r.text;
}

TEST(Opener, CommandHasExactlyOneArgument) {
  EXPECT_EQ(open_command("https://x/a b; rm -rf ~"), (LaunchCommand{"xdg-open", {"https://x/a b; rm -rf ~"}}));
}

// A stand-in "xdg-open" on PATH that records its arguments, one per line.
class StubOpener : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path script = dir_.write(
        "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    ::setenv("PATH", (dir_.path().string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // The recorded argument lines, once the stub has run.
  std::string recorded() {
    const fs::path args = dir_ / "xdg-open.args";
    for (int k = 0; k < 500 && !fs::exists(args); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(args);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(args);
    return ss.str();
  }

  TempDir dir_;
  std::string saved_path_;
};

TEST_F(StubOpener, OpensWithOneArgument) {
  ASSERT_TRUE(open_external(ExternalUrl{"https://example.com/?q=a b"}).has_value());
  EXPECT_EQ(recorded(), "1\nhttps://example.com/?q=a b\n");

  const fs::path file = dir_.write("clip.mp4", "x");
  ASSERT_TRUE(reveal_path(file).has_value());
  EXPECT_EQ(recorded(), "1\n" + dir_.path().string() + "\n");
  ASSERT_TRUE(reveal_path(dir_.path()).has_value());
  EXPECT_EQ(recorded(), "1\n" + dir_.path().string() + "\n");

  auto target = parse_target(file.string());
  ASSERT_TRUE(target.has_value());
  fs::remove(file);
  EXPECT_EQ(open_external(*target).error(), "external path does not exist");
}

TEST_F(StubOpener, MissingProgramIsReported) {
  ::setenv("PATH", (dir_ / "empty").c_str(), 1);
  auto r = spawn(open_command("https://example.com"));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "could not launch the system opener: No such file or directory");
}

}  // namespace
}  // namespace velmora::storage
