#include "read_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "velmora/core/json_write.hpp"

namespace velmora::settings::detail {

std::expected<std::string, core::IoError> read_text(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(core::IoError::from_os(errno));
  std::string text;
  std::array<char, 16384> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(core::IoError::from_os(error));
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!core::json::is_valid_utf8(text)) {
    return std::unexpected(core::IoError::custom(core::IoErrorKind::InvalidData, "stream did not contain valid UTF-8"));
  }
  return text;
}

}  // namespace velmora::settings::detail
