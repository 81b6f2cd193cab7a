#include "velmora/render/error.hpp"

#include <cerrno>
#include <system_error>

namespace velmora::render {

namespace re = render_error;

namespace {
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
}  // namespace

std::string_view io_error_kind_name(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::NotFound: return "NotFound";
    case IoErrorKind::PermissionDenied: return "PermissionDenied";
    case IoErrorKind::AlreadyExists: return "AlreadyExists";
    case IoErrorKind::WouldBlock: return "WouldBlock";
    case IoErrorKind::NotADirectory: return "NotADirectory";
    case IoErrorKind::IsADirectory: return "IsADirectory";
    case IoErrorKind::DirectoryNotEmpty: return "DirectoryNotEmpty";
    case IoErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
    case IoErrorKind::FilesystemLoop: return "FilesystemLoop";
    case IoErrorKind::InvalidInput: return "InvalidInput";
    case IoErrorKind::TimedOut: return "TimedOut";
    case IoErrorKind::StorageFull: return "StorageFull";
    case IoErrorKind::FilesystemQuotaExceeded: return "FilesystemQuotaExceeded";
    case IoErrorKind::FileTooLarge: return "FileTooLarge";
    case IoErrorKind::ResourceBusy: return "ResourceBusy";
    case IoErrorKind::CrossesDevices: return "CrossesDevices";
    case IoErrorKind::TooManyLinks: return "TooManyLinks";
    case IoErrorKind::InvalidFilename: return "InvalidFilename";
    case IoErrorKind::Interrupted: return "Interrupted";
    case IoErrorKind::Unsupported: return "Unsupported";
    case IoErrorKind::OutOfMemory: return "OutOfMemory";
    case IoErrorKind::Other: return "Other";
  }
  return "Other";
}

IoErrorKind io_error_kind_of(int os_error) {
  switch (os_error) {
    case ENOENT: return IoErrorKind::NotFound;
    case EACCES:
    case EPERM: return IoErrorKind::PermissionDenied;
    case EEXIST: return IoErrorKind::AlreadyExists;
    case EAGAIN: return IoErrorKind::WouldBlock;
    case ENOTDIR: return IoErrorKind::NotADirectory;
    case EISDIR: return IoErrorKind::IsADirectory;
    case ENOTEMPTY: return IoErrorKind::DirectoryNotEmpty;
    case EROFS: return IoErrorKind::ReadOnlyFilesystem;
    case ELOOP: return IoErrorKind::FilesystemLoop;
    case EINVAL: return IoErrorKind::InvalidInput;
    case ETIMEDOUT: return IoErrorKind::TimedOut;
    case ENOSPC: return IoErrorKind::StorageFull;
    case EDQUOT: return IoErrorKind::FilesystemQuotaExceeded;
    case EFBIG: return IoErrorKind::FileTooLarge;
    case EBUSY: return IoErrorKind::ResourceBusy;
    case EXDEV: return IoErrorKind::CrossesDevices;
    case EMLINK: return IoErrorKind::TooManyLinks;
    case ENAMETOOLONG: return IoErrorKind::InvalidFilename;
    case EINTR: return IoErrorKind::Interrupted;
    case ENOSYS:
    case EOPNOTSUPP: return IoErrorKind::Unsupported;
    case ENOMEM: return IoErrorKind::OutOfMemory;
    default: return IoErrorKind::Other;
  }
}

std::string IoError::message() const {
  if (raw_os_error_) return fmt::format("{} (os error {})", std::generic_category().message(*raw_os_error_), *raw_os_error_);
  return message_;
}

std::string RenderError::message() const {
  return std::visit(
      Overloaded{
          [](const re::Model& e) { return fmt::format("model error: {}", e.error.message()); },
          [](const re::Decode& e) { return fmt::format("decode error: {}", e.error.message()); },
          [](const re::Compositor& e) { return fmt::format("compositor error: {}", e.message); },
          [](const re::Encode& e) { return fmt::format("encode error: {}", e.error.message()); },
          [](const re::Io& e) { return fmt::format("i/o error: {}", e.error.message()); },
          [](const re::MediaNotFound& e) {
            return fmt::format("media {} is not in the project media pool", e.media.debug());
          },
          [](const re::NoFrame& e) {
            return fmt::format("no frame available for media {} at {}", e.media.debug(), e.time.debug());
          },
          [](const re::Unsupported& e) { return fmt::format("unsupported: {}", e.message); },
          [](const re::Cancelled&) { return std::string("export cancelled"); },
      },
      value_);
}

}  // namespace velmora::render
