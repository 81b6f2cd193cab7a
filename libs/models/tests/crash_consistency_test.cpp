// A save killed at any moment leaves the project as it was or as saved, and
// the next save takes away the temporary file the killed one left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "project_file_test_support.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models {
namespace {

namespace fs = std::filesystem;

// Large enough that a save takes a while, so kills land inside it.
Project large_project(const std::string& name) {
  Project p = file_test::rich_project();
  p.name = name;
  // Mostly bytes to write and sync: the window between creating the
  // temporary file and the rename is then most of a save.
  p.timeline.add_marker(Marker{
      *MarkerId::next(), {0, p.timeline.frame_rate}, std::string(std::size_t{4} << 20U, 'm'), MarkerColor::Teal});
  for (int i = 0; i < 1000; ++i) {
    Marker m{*MarkerId::next(), {i, p.timeline.frame_rate}, fmt::format("{} marker {}", name, i), MarkerColor::Teal};
    EXPECT_TRUE(p.timeline.add_marker(std::move(m)));
  }
  return p;
}

std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".velmora-project-tmp-")) out.push_back(name);
  }
  return out;
}

TEST(CrashConsistency, KilledSavesLeaveAWholeProjectAndNoTemporaryAfterTheNextSave) {
  velmora::test_support::TempDir temp{"velmora-crash"};
  const fs::path path = temp.path() / "project.velmora";
  const Project old_version = large_project("old");
  const Project new_version = large_project("new");
  // Kills spread over about three saves, whatever this machine's speed.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(project_file::save_to_file(new_version, path));
  const auto one_save =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::int64_t> delay_us(0, 3 * one_save.count());

  int interrupted = 0;
  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(project_file::save_to_file(old_version, path));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves without end until killed; only async-safe exits from here.
      for (;;) {
        if (!project_file::save_to_file(new_version, path)) ::_exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own, status " << status;
    if (!temporaries(temp.path()).empty()) ++interrupted;

    SCOPED_TRACE(fmt::format("round {}", round));
    auto loaded = project_file::load_from_file(path);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_TRUE(loaded->name == "old" || loaded->name == "new") << loaded->name;
    EXPECT_EQ(*loaded, loaded->name == "old" ? old_version : new_version);

    ASSERT_TRUE(project_file::save_to_file(old_version, path));
    EXPECT_EQ(temporaries(temp.path()), std::vector<std::string>{});
  }
  // Most kills should land inside a save; the sweep is only tested if some do.
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace velmora::models
