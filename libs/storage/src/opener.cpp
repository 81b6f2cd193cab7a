#include "velmora/storage/opener.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "velmora/core/json_write.hpp"

extern char** environ;

namespace velmora::storage {

namespace {

constexpr std::size_t kMaxTargetChars = 8192;

// Decodes UTF-8; nullopt for malformed text.
std::optional<std::u32string> decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      n = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
      cp = b & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + n > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Unicode White_Space.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string encode(std::u32string_view text) {
  std::string out;
  for (const char32_t cp : text) core::json::append_utf8(out, cp);
  return out;
}

bool ascii_iequals(std::u32string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    char32_t c = a[k];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<char32_t>(b[k])) return false;
  }
  return true;
}

}  // namespace

std::expected<void, std::string> validate_existing_absolute_path(const std::filesystem::path& path) {
  if (!path.is_absolute()) return std::unexpected("external path must be absolute");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected("external path does not exist");
  return {};
}

std::expected<ExternalTarget, std::string> parse_target(std::string_view text) {
  auto decoded = decode(text);
  if (!decoded) return std::unexpected("external target is not valid UTF-8");
  std::u32string_view t = *decoded;
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
  if (t.empty()) return std::unexpected("external target must not be empty");
  if (t.size() > kMaxTargetChars) return std::unexpected("external target is too long");
  for (const char32_t c : t) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::unexpected("external target contains control characters");
  }
  const std::string trimmed = encode(t);
  const std::size_t sep = t.find(U"://");
  if (sep == std::u32string_view::npos) {
    if (auto ok = validate_existing_absolute_path(trimmed); !ok) return std::unexpected(ok.error());
    return ExternalPath{trimmed};
  }
  if (!ascii_iequals(t.substr(0, sep), "http") && !ascii_iequals(t.substr(0, sep), "https")) {
    return std::unexpected("external URLs must use http or https");
  }
  const std::u32string_view rest = t.substr(sep + 3);
  if (rest.empty()) return std::unexpected("external URL is malformed");
  for (const char32_t c : rest) {
    if (is_space(c)) return std::unexpected("external URL is malformed");
  }
  return ExternalUrl{trimmed};
}

LaunchCommand open_command(std::string_view target) { return LaunchCommand{"xdg-open", {std::string(target)}}; }

std::expected<void, std::string> spawn(const LaunchCommand& command) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, command.program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    return std::unexpected(fmt::format("could not launch the system opener: {}", std::strerror(error)));
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::expected<void, std::string> open_external(const ExternalTarget& target) {
  if (const auto* path = std::get_if<ExternalPath>(&target)) {
    if (auto ok = validate_existing_absolute_path(path->path); !ok) return ok;
    return spawn(open_command(path->path.native()));
  }
  return spawn(open_command(std::get<ExternalUrl>(target).url));
}

std::expected<void, std::string> reveal_path(const std::filesystem::path& path) {
  if (auto ok = validate_existing_absolute_path(path); !ok) return ok;
  std::error_code error;
  std::filesystem::path folder = path;
  if (!std::filesystem::is_directory(path, error) && path.has_parent_path()) folder = path.parent_path();
  return spawn(open_command(folder.native()));
}

}  // namespace velmora::storage
