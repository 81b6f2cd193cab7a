#include <gtest/gtest.h>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"
#include "velmora/core/pixel.hpp"

namespace velmora::core {
namespace {

TEST(RgbaImage, TransparentSizes) {
  const auto empty = RgbaImage::transparent(0, 100);
  EXPECT_TRUE(empty.pixels.empty());
  EXPECT_EQ(empty.width, 0U);
  EXPECT_EQ(empty.height, 100U);

  const auto small = RgbaImage::transparent(3, 2);
  EXPECT_EQ(small.pixels, std::vector<std::uint8_t>(24, 0));
}

TEST(CodecErrors, Texts) {
  EXPECT_EQ(DecodeError::open("x").message(), "failed to open source: x");
  EXPECT_EQ(DecodeError::io("x").message(), "source i/o error: x");
  EXPECT_EQ(DecodeError::decode("x").message(), "decode failed: x");
  EXPECT_EQ(DecodeError::seek("bad offset").message(), "seek failed: bad offset");
  EXPECT_EQ(DecodeError::unsupported("no native video decoder for this platform").message(),
            "unsupported: no native video decoder for this platform");
  EXPECT_EQ(EncodeError::start("x").message(), "failed to start encoder: x");
  EXPECT_EQ(EncodeError::encode("x").message(), "encode failed: x");
  EXPECT_EQ(EncodeError::unsupported("h264").message(), "unsupported: h264");
  EXPECT_EQ(fmt::format("{:?} is not handled", debug_name(PixelFormat::P010)), "\"P010\" is not handled");
  EXPECT_EQ(fmt::format("{} is not handled", debug_name(PixelFormat::P010)), "P010 is not handled");
}

}  // namespace
}  // namespace velmora::core
