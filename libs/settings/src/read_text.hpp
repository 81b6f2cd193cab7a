#pragma once
// Reads a whole file as UTF-8 text.

#include <expected>
#include <filesystem>
#include <string>

#include "velmora/core/io_error.hpp"

namespace velmora::settings::detail {

// The file's bytes; a missing file fails with kind NotFound, bytes that are
// not UTF-8 with kind InvalidData.
std::expected<std::string, core::IoError> read_text(const std::filesystem::path& path);

}  // namespace velmora::settings::detail
