#include <gtest/gtest.h>

#include <cerrno>
#include <expected>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "velmora/models/render_error.hpp"

namespace velmora::models {
namespace {

using core::IoError;
using core::IoErrorKind;

TEST(RenderError, DisplaysEveryVariantWithItsKind) {
  struct Case {
    RenderError error;
    RenderError::Kind kind;
    std::string text;
  };
  const std::vector<Case> cases = {
      {ModelError::invalid_parameter("speed must be positive"), RenderError::Kind::Model,
       "model error: invalid parameter: speed must be positive"},
      {core::DecodeError::seek("past the end"), RenderError::Kind::Decode, "decode error: seek failed: past the end"},
      {RenderError::compositor("unsupported frame format: P010"), RenderError::Kind::Compositor,
       "compositor error: unsupported frame format: P010"},
      {core::EncodeError::unsupported("no native video encoder for this platform yet"), RenderError::Kind::Encode,
       "encode error: unsupported: no native video encoder for this platform yet"},
      {IoError::custom(IoErrorKind::InvalidInput, "export destination has no file name"), RenderError::Kind::Io,
       "i/o error: export destination has no file name"},
      {IoError::from_os(ENOENT), RenderError::Kind::Io, "i/o error: No such file or directory (os error 2)"},
      {RenderError::media_not_found(MediaId(7)), RenderError::Kind::MediaNotFound,
       "media MediaId(7) is not in the project media pool"},
      {RenderError::no_frame(MediaId(3), core::RationalTime{48, core::Rational{24, 1}}), RenderError::Kind::NoFrame,
       "no frame available for media MediaId(3) at RationalTime { value: 48, rate: Rational { num: 24, den: 1 } }"},
      {RenderError::unsupported("empty text layer"), RenderError::Kind::Unsupported, "unsupported: empty text layer"},
      {RenderError::cancelled(), RenderError::Kind::Cancelled, "export cancelled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.text);
    EXPECT_EQ(fmt::format("{}", c.error), c.text);
    EXPECT_EQ(c.error.kind(), c.kind) << c.text;
  }
}

// The compositor's own error type lives in the GPU layer; anything with a
// display text wraps by that text.
struct FakeSubsystemError {
  [[nodiscard]] std::string message() const { return "no GPU adapter available: none found"; }
};

TEST(RenderError, WrapsAnyDisplayableErrorAsCompositorError) {
  const RenderError error = RenderError::compositor(FakeSubsystemError{});
  EXPECT_EQ(error, RenderError(render_error::Compositor{"no GPU adapter available: none found"}));
  EXPECT_EQ(error.message(), "compositor error: no GPU adapter available: none found");
}

TEST(RenderError, LowerLayerErrorsConvertInReturnStatements) {
  const auto fails = []() -> std::expected<int, RenderError> {
    return std::unexpected(core::DecodeError::open("missing.wav"));
  };
  const auto result = fails();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), RenderError(render_error::Decode{core::DecodeError::open("missing.wav")}));
}

TEST(RenderError, EqualityComparesVariantAndPayload) {
  EXPECT_EQ(RenderError::media_not_found(MediaId(7)), RenderError::media_not_found(MediaId(7)));
  EXPECT_NE(RenderError::media_not_found(MediaId(7)), RenderError::media_not_found(MediaId(8)));
  EXPECT_NE(RenderError::unsupported("x"), RenderError::compositor("x"));
}

TEST(IoError, MapsOperatingSystemErrorsToKinds) {
  struct Case {
    int os_error;
    IoErrorKind kind;
    std::string_view name;
  };
  const Case cases[] = {
      {ENOENT, IoErrorKind::NotFound, "NotFound"},
      {EACCES, IoErrorKind::PermissionDenied, "PermissionDenied"},
      {EEXIST, IoErrorKind::AlreadyExists, "AlreadyExists"},
      {EINVAL, IoErrorKind::InvalidInput, "InvalidInput"},
      {EOPNOTSUPP, IoErrorKind::Unsupported, "Unsupported"},
      {ENOSPC, IoErrorKind::StorageFull, "StorageFull"},
      {ELOOP, IoErrorKind::FilesystemLoop, "FilesystemLoop"},
      {EIO, IoErrorKind::Other, "Other"},
  };
  for (const auto& c : cases) {
    const IoError error = IoError::from_os(c.os_error);
    EXPECT_EQ(error.kind(), c.kind) << c.os_error;
    EXPECT_EQ(error.kind_name(), c.name);
    EXPECT_EQ(error.raw_os_error(), c.os_error);
  }
  const IoError own =
      IoError::custom(IoErrorKind::AlreadyExists, "could not allocate a unique export staging directory");
  EXPECT_EQ(own.raw_os_error(), std::nullopt);
  EXPECT_EQ(own.message(), "could not allocate a unique export staging directory");
}

}  // namespace
}  // namespace velmora::models
