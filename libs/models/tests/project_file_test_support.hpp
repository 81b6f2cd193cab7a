#pragma once
// Helpers of the project and template file tests: a scratch directory, whole
// file reads and writes, and a project that uses most of what a file holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/models/project.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models::file_test {

namespace fs = std::filesystem;

using TempDir = velmora::test_support::TempDir;

inline std::string read_file(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (ec) return "<unreadable: " + ec.message() + ">";
  std::string text(size, '\0');
  std::ifstream in(p, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(size));
  return text;
}

inline void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a directory, sorted, hidden ones included.
inline std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A project holding media of every kind, tracks of several kinds in lane
// order, clips with keyframes, effects, looks and a text generator, a
// transition, markers and a canvas. Ids come from the counters.
Project rich_project();

}  // namespace velmora::models::file_test
