#include "velmora/models/media.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace velmora::models {

namespace {

// The path's components as compared: a root marker for an absolute path, a
// "." kept only when it opens a relative path, empty and other "." parts gone.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  const bool absolute = !path.empty() && path.front() == '/';
  if (absolute) parts.emplace_back("/");
  std::size_t index = 0;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (!part.empty()) {
      if (part != "." || (index == 0 && !absolute)) parts.push_back(part);
      ++index;
    }
    pos = end + 1;
  }
  return parts;
}

bool same_components(std::string_view a, std::string_view b) { return components(a) == components(b); }

}  // namespace

bool paths_refer_to_same_file(std::string_view a, std::string_view b) {
  if (same_components(a, b)) return true;
  std::error_code ec;
  const std::filesystem::path ca = std::filesystem::canonical(std::filesystem::path(a), ec);
  if (ec) return false;
  const std::filesystem::path cb = std::filesystem::canonical(std::filesystem::path(b), ec);
  if (ec) return false;
  return same_components(ca.native(), cb.native());
}

}  // namespace velmora::models
