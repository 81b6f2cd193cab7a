#pragma once
// Handing web addresses, files and folders to the desktop through the system
// opener "xdg-open". Errors are texts for the caller to show or log.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::storage {

struct ExternalUrl {
  std::string url;  // http or https
  friend bool operator==(const ExternalUrl&, const ExternalUrl&) = default;
};
struct ExternalPath {
  std::filesystem::path path;  // absolute, existed when validated
  friend bool operator==(const ExternalPath&, const ExternalPath&) = default;
};
using ExternalTarget = std::variant<ExternalUrl, ExternalPath>;

struct LaunchCommand {
  std::string program;
  std::vector<std::string> args;
  friend bool operator==(const LaunchCommand&, const LaunchCommand&) = default;
};

std::expected<ExternalTarget, std::string> parse_target(std::string_view text);
std::expected<void, std::string> validate_existing_absolute_path(const std::filesystem::path& path);
LaunchCommand open_command(std::string_view target);
std::expected<void, std::string> open_external(const ExternalTarget& target);
// Opens the folder holding `path` (the folder itself when it is one).
std::expected<void, std::string> reveal_path(const std::filesystem::path& path);
// Starts the program (looked up on PATH) without waiting for it; a thread of
// its own reaps it when it ends, so no zombie is left behind.
std::expected<void, std::string> spawn(const LaunchCommand& command);

}  // namespace velmora::storage
