#pragma once
// File-system helpers shared by the project commands.

#include <expected>
#include <filesystem>
#include <system_error>

#include "velmora/core/io_error.hpp"
#include "velmora/engine/error.hpp"

namespace velmora::engine::project_detail {

inline core::IoError io_error_of(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    return core::IoError::from_os(ec.value());
  }
  return core::IoError::custom(core::IoErrorKind::Other, ec.message());
}

// Absolute, every symbolic link resolved; the file must exist.
inline std::expected<std::filesystem::path, EngineError> canonical_path(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::unexpected(EngineError(io_error_of(ec)));
  return canonical;
}

}  // namespace velmora::engine::project_detail
