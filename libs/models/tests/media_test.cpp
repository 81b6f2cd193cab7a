#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "velmora/models/media.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models {
namespace {

namespace fs = std::filesystem;

TEST(SameFile, PathsEqualAsPathsNeedNoFile) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // None of these files exists, so only the comparison as paths can match.
  const Case cases[] = {
      {"/m//clips/./a.mp4/", "/m/clips/a.mp4", true},
      {"/m/clips/a.mp4", "/m/clips/a.mp4", true},
      {"/./m/a.mp4", "/m/a.mp4", true},
      {"m//a.mp4", "m/a.mp4", true},
      {"./m/a.mp4", ".//m/./a.mp4", true},
      {"./m/a.mp4", "m/a.mp4", false},  // a leading "." counts
      {"/m/x/../a.mp4", "/m/a.mp4", false},
      {"/m/A.mp4", "/m/a.mp4", false},
      {"/m/a.mp4", "m/a.mp4", false},
      {"/nonexistent-velmora/a.mp4", "/nonexistent-velmora/b.mp4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths_refer_to_same_file(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(paths_refer_to_same_file(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

class SameFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "clips");
    std::ofstream(dir_ / "clips" / "a.mp4") << "a";
    std::ofstream(dir_ / "clips" / "b.mp4") << "b";
    fs::create_symlink(dir_ / "clips" / "a.mp4", dir_ / "link.mp4");
  }

  std::string path(const std::string& rel) const { return (dir_ / rel).string(); }

  velmora::test_support::TempDir temp_{"velmora-media-test"};
  const fs::path dir_ = temp_.path();
};

TEST_F(SameFileOnDisk, ResolvesLinksDotDotAndRelativePaths) {
  EXPECT_TRUE(paths_refer_to_same_file(path("link.mp4"), path("clips/a.mp4")));
  EXPECT_TRUE(paths_refer_to_same_file(path("clips/../clips/a.mp4"), path("clips/a.mp4")));
  const std::string relative = fs::relative(dir_ / "clips" / "a.mp4", fs::current_path()).string();
  EXPECT_TRUE(paths_refer_to_same_file(relative, path("link.mp4")));
  EXPECT_FALSE(paths_refer_to_same_file(path("link.mp4"), path("clips/b.mp4")));
  EXPECT_FALSE(paths_refer_to_same_file(path("clips/a.mp4"), path("clips/missing.mp4")));
}

}  // namespace
}  // namespace velmora::models
