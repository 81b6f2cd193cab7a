#pragma once
// An I/O failure of a file operation: the operating system's errno with its
// kind, or a failure this program raised itself with a kind and a message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace velmora::core {

// What went wrong with a file operation, independent of the errno spelling.
enum class IoErrorKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  WouldBlock,
  NotADirectory,
  IsADirectory,
  DirectoryNotEmpty,
  ReadOnlyFilesystem,
  FilesystemLoop,
  InvalidInput,
  // Well-formed input whose content is wrong (bad UTF-8, a malformed record).
  InvalidData,
  TimedOut,
  StorageFull,
  FilesystemQuotaExceeded,
  FileTooLarge,
  ResourceBusy,
  CrossesDevices,
  TooManyLinks,
  InvalidFilename,
  Interrupted,
  Unsupported,
  OutOfMemory,
  Other,
};

// The kind's name as logs show it: "NotFound", "InvalidInput", ...
[[nodiscard]] std::string_view io_error_kind_name(IoErrorKind kind);
// The kind an errno value belongs to; unknown numbers are Other.
[[nodiscard]] IoErrorKind io_error_kind_of(int os_error);

// An I/O failure: either one the operating system reported (with its errno),
// or one this program raised itself with a kind and a message.
class IoError {
 public:
  [[nodiscard]] static IoError from_os(int os_error) { return IoError(io_error_kind_of(os_error), os_error, {}); }
  [[nodiscard]] static IoError custom(IoErrorKind kind, std::string message) {
    return IoError(kind, std::nullopt, std::move(message));
  }

  [[nodiscard]] IoErrorKind kind() const { return kind_; }
  [[nodiscard]] std::string_view kind_name() const { return io_error_kind_name(kind_); }
  // The errno, when the error came from the operating system.
  [[nodiscard]] std::optional<int> raw_os_error() const { return raw_os_error_; }

  // "No such file or directory (os error 2)" or the program's own message.
  [[nodiscard]] std::string message() const;

  friend bool operator==(const IoError&, const IoError&) = default;

 private:
  IoError(IoErrorKind kind, std::optional<int> raw, std::string message)
      : kind_(kind), raw_os_error_(raw), message_(std::move(message)) {}

  IoErrorKind kind_;
  std::optional<int> raw_os_error_;
  std::string message_;
};

}  // namespace velmora::core

template <>
struct fmt::formatter<velmora::core::IoError> : fmt::formatter<std::string_view> {
  auto format(const velmora::core::IoError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
