#pragma once
// Saved drafts made on disk for the session and road tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "velmora/storage/drafts.hpp"

namespace velmora::ui::testing {

// A draft in `root` named `name`, its project file last changed `age` ago.
inline std::filesystem::path fixture_draft(const std::filesystem::path& root, const std::string& name,
                                           std::chrono::seconds age) {
  auto slot = storage::create_slot_in_root(root);
  EXPECT_TRUE(slot.has_value());
  std::ofstream(slot->project_path) << "{}";
  EXPECT_TRUE(storage::write_meta_in_root(root, slot->project_path, name).has_value());
  std::filesystem::last_write_time(slot->project_path, std::filesystem::file_time_type::clock::now() - age);
  return slot->project_path;
}

}  // namespace velmora::ui::testing
