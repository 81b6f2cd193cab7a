#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "velmora/compositor/lut.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::compositor {
namespace {

// The rows of an identity table of `size` points per axis, red fastest.
std::string identity_rows(std::uint32_t size) {
  std::string out;
  const auto unit = [&](std::uint32_t i) { return static_cast<double>(i) / (size - 1); };
  for (std::uint32_t b = 0; b < size; ++b)
    for (std::uint32_t g = 0; g < size; ++g)
      for (std::uint32_t r = 0; r < size; ++r) out += fmt::format("{} {} {}\n", unit(r), unit(g), unit(b));
  return out;
}

std::string rows(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "0.5 0.5 0.5\n";
  return out;
}

TEST(CubeLutParse, AcceptsValidTexts) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t size;
    std::array<float, 3> domain_min;
    std::array<float, 3> domain_max;
    std::array<float, 3> first_row;
  };
  const std::array<float, 3> zero{0, 0, 0};
  const std::array<float, 3> one{1, 1, 1};
  const Case cases[] = {
      {"plain", "LUT_3D_SIZE 2\n" + identity_rows(2), 2, zero, one, zero},
      {"no final newline", "LUT_3D_SIZE 2\n" + rows(7) + "0.25 0.5 1", 2, zero, one, {0.5F, 0.5F, 0.5F}},
      {"windows endings, comments, blanks and titles anywhere",
       "TITLE \"a\"\r\n# note\r\n\r\n   \r\nLUT_3D_SIZE 2\r\n0 0 0\r\n# mid\r\nTITLE again\r\n" + rows(7) + "\r\n", 2,
       zero, one, zero},
      {"rows before the size line", rows(8) + "LUT_3D_SIZE 2\n", 2, zero, one, {0.5F, 0.5F, 0.5F}},
      {"a later size replaces the earlier",
       "LUT_3D_SIZE 3\nLUT_3D_SIZE 2\n" + rows(8),
       2,
       zero,
       one,
       {0.5F, 0.5F, 0.5F}},
      {"plus sign and leading zeros in the size", "LUT_3D_SIZE +002\n" + rows(8), 2, zero, one, {0.5F, 0.5F, 0.5F}},
      {"tokens after keyword values are ignored",
       "LUT_3D_SIZE 2 extra\nDOMAIN_MIN -1 0 0.5 x\nDOMAIN_MAX 2 1e1 1 y\n" + rows(8),
       2,
       {-1, 0, 0.5F},
       {2, 10, 1},
       {0.5F, 0.5F, 0.5F}},
      {"number forms", "LUT_3D_SIZE 2\n+0.5 .25 1.\n-0 5E-1 1e-50\n" + rows(6), 2, zero, one, {0.5F, 0.25F, 1.0F}},
      {"values outside 0..1 are kept", "LUT_3D_SIZE 2\n1.2 -0.1 3e2\n" + rows(7), 2, zero, one, {1.2F, -0.1F, 300.0F}},
      {"tabs and unicode white space",
       "\tLUT_3D_SIZE\t2\n\xE3\x80\x80"
       "0\xC2\xA0"
       "0\xE2\x80\x83"
       "0\xE2\x80\xA8\n" +
           rows(7),
       2, zero, one, zero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lut = CubeLut::parse(c.text);
    ASSERT_TRUE(lut.has_value()) << lut.error().message();
    EXPECT_EQ(lut->size, c.size);
    EXPECT_EQ(lut->data.size(), 3U * c.size * c.size * c.size);
    EXPECT_EQ(lut->domain_min, c.domain_min);
    EXPECT_EQ(lut->domain_max, c.domain_max);
    EXPECT_EQ((std::array<float, 3>{lut->data[0], lut->data[1], lut->data[2]}), c.first_row);
  }
}

TEST(CubeLutParse, TinyLiteralReadsAsSignedZero) {
  const auto lut = CubeLut::parse("LUT_3D_SIZE 2\n-1e-60 1e-60 0\n" + rows(7));
  ASSERT_TRUE(lut.has_value());
  EXPECT_EQ(lut->data[0], 0.0F);
  EXPECT_TRUE(std::signbit(lut->data[0]));
  EXPECT_FALSE(std::signbit(lut->data[1]));
}

TEST(CubeLutParse, RefusesWithExactTexts) {
  struct Case {
    const char* name;
    std::string text;
    LutError::Kind kind;
    const char* message;
  };
  using K = LutError::Kind;
  const std::string head = "# one\nTITLE \"two\"\n";  // data on line 3 onwards
  const std::string six = "# 1\n\n# 3\nLUT_3D_SIZE 2\n\n# 6\n";  // next line is 7
  const Case cases[] = {
      {"empty text", "", K::MissingSize, "missing LUT_3D_SIZE (1D LUTs are not supported)"},
      {"rows but no size", rows(8), K::MissingSize, "missing LUT_3D_SIZE (1D LUTs are not supported)"},
      {"1D table", "LUT_3D_SIZE 2\nLUT_1D_SIZE 4\n" + rows(8), K::MissingSize,
       "missing LUT_3D_SIZE (1D LUTs are not supported)"},
      {"size 1", head + "LUT_3D_SIZE 1\n", K::InvalidSize, "invalid LUT_3D_SIZE 1 (expected 2..=65)"},
      {"size 66", head + "LUT_3D_SIZE 66\n", K::InvalidSize, "invalid LUT_3D_SIZE 66 (expected 2..=65)"},
      {"size 0", "LUT_3D_SIZE 0\n", K::InvalidSize, "invalid LUT_3D_SIZE 0 (expected 2..=65)"},
      {"largest u32 size", "LUT_3D_SIZE 4294967295\n", K::InvalidSize,
       "invalid LUT_3D_SIZE 4294967295 (expected 2..=65)"},
      {"negative size", head + "LUT_3D_SIZE -2\n", K::Parse, "line 3: unreadable LUT_3D_SIZE"},
      {"word size", head + "LUT_3D_SIZE two\n", K::Parse, "line 3: unreadable LUT_3D_SIZE"},
      {"size beyond u32", head + "LUT_3D_SIZE 4294967296\n", K::Parse, "line 3: unreadable LUT_3D_SIZE"},
      {"fractional size", head + "LUT_3D_SIZE 2.0\n", K::Parse, "line 3: unreadable LUT_3D_SIZE"},
      {"signs only", head + "LUT_3D_SIZE +-2\n", K::Parse, "line 3: unreadable LUT_3D_SIZE"},
      {"size without value", head + "LUT_3D_SIZE\n", K::Parse, "line 3: unreadable LUT_3D_SIZE"},
      {"two numbers", six + "0 0\n", K::Parse, "line 7: expected three numbers"},
      {"infinity", six + "0 inf 0\n", K::Parse, "line 7: expected three numbers"},
      {"NaN", six + "0 0 NaN\n", K::Parse, "line 7: expected three numbers"},
      {"overflowing literal", six + "0 1e40 0\n", K::Parse, "line 7: expected three numbers"},
      {"decimal comma", six + "0,5 0 0\n", K::Parse, "line 7: expected three numbers"},
      {"hex literal", six + "0x1 0 0\n", K::Parse, "line 7: expected three numbers"},
      {"dangling exponent", six + "1e 0 0\n", K::Parse, "line 7: expected three numbers"},
      {"double sign", six + "+-1 0 0\n", K::Parse, "line 7: expected three numbers"},
      {"four numbers", six + "0 0 0 1\n", K::Parse, "line 7: expected exactly three numbers"},
      {"trailing comment", six + "0 0 0 # red\n", K::Parse, "line 7: expected exactly three numbers"},
      {"other keyword", six + "LUT_3D_INPUT_RANGE 0 1\n", K::Parse, "line 7: expected three numbers"},
      {"keywords are case-sensitive", "lut_3d_size 2\n", K::Parse, "line 1: expected three numbers"},
      {"short domain", head + "DOMAIN_MIN 0 0\n", K::Parse, "line 3: unreadable DOMAIN_MIN"},
      {"bad domain value", head + "DOMAIN_MAX 1 1 x\n", K::Parse, "line 3: unreadable DOMAIN_MAX"},
      {"first error ends the parse", six + "0 0\n0 0 0 0\n", K::Parse, "line 7: expected three numbers"},
      {"empty blue axis", "LUT_3D_SIZE 2\nDOMAIN_MIN 0 0 1\n" + rows(8), K::Parse,
       "line 0: domain axis 2 is empty (1 >= 1)"},
      {"inverted red axis", "LUT_3D_SIZE 2\nDOMAIN_MIN 0.5 0 0\nDOMAIN_MAX 0.25 1 1\n" + rows(8), K::Parse,
       "line 0: domain axis 0 is empty (0.5 >= 0.25)"},
      {"missing size is reported before the domain", "DOMAIN_MIN 1 1 1\n", K::MissingSize,
       "missing LUT_3D_SIZE (1D LUTs are not supported)"},
      {"domain is reported before the count", "LUT_3D_SIZE 2\nDOMAIN_MAX 1 0 1\n", K::Parse,
       "line 0: domain axis 1 is empty (0 >= 0)"},
      {"too few rows", "LUT_3D_SIZE 2\n" + rows(7), K::EntryCount, "expected 8 data rows, found 7"},
      {"too many rows", "LUT_3D_SIZE 2\n" + rows(9), K::EntryCount, "expected 8 data rows, found 9"},
      {"count follows the last size", "LUT_3D_SIZE 2\n" + rows(8) + "LUT_3D_SIZE 3\n", K::EntryCount,
       "expected 27 data rows, found 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lut = CubeLut::parse(c.text);
    ASSERT_FALSE(lut.has_value());
    EXPECT_EQ(lut.error().kind(), c.kind);
    EXPECT_EQ(lut.error().message(), c.message);
    EXPECT_EQ(fmt::format("{}", lut.error()), c.message);
  }
}

TEST(CubeLutParse, LargestSizeIsAccepted) {
  const auto lut = CubeLut::parse("LUT_3D_SIZE 65\n" + identity_rows(65));
  ASSERT_TRUE(lut.has_value()) << lut.error().message();
  EXPECT_EQ(lut->size, 65U);
  EXPECT_EQ(lut->data.size(), 3U * 65 * 65 * 65);
}

TEST(CubeLutParse, CountsEveryRowOfAnOversizedTable) {
  // More rows than any valid table holds: the count must still be exact.
  const std::size_t n = 65 * 65 * 65 + 1000;
  const auto lut = CubeLut::parse("LUT_3D_SIZE 65\n" + rows(n));
  ASSERT_FALSE(lut.has_value());
  EXPECT_EQ(lut.error().message(), fmt::format("expected 274625 data rows, found {}", n));
}

TEST(CubeLutTexels, IdentityTableMapsGridToBytes) {
  const auto lut = CubeLut::parse("LUT_3D_SIZE 3\n" + identity_rows(3));
  ASSERT_TRUE(lut.has_value());
  const auto texels = lut->rgba8_texels();
  ASSERT_EQ(texels.size(), 4U * 27);
  const std::uint8_t level[] = {0, 128, 255};  // 0.5 * 255 = 127.5 rounds up
  for (std::uint32_t b = 0; b < 3; ++b)
    for (std::uint32_t g = 0; g < 3; ++g)
      for (std::uint32_t r = 0; r < 3; ++r) {
        const std::size_t at = 4 * ((b * 3 + g) * 3 + r);  // x = red, y = green, z = blue
        EXPECT_EQ(texels[at + 0], level[r]);
        EXPECT_EQ(texels[at + 1], level[g]);
        EXPECT_EQ(texels[at + 2], level[b]);
        EXPECT_EQ(texels[at + 3], 255);
      }
}

TEST(CubeLutTexels, ClampsAndRoundsHalfAway) {
  CubeLut lut;
  lut.size = 2;
  lut.data = {1.2F, -0.1F, 0.5F, 0.25F, 0.75F, 1.0F / 255.0F, 0.0F, 1.0F};  // last row incomplete
  EXPECT_EQ(lut.rgba8_texels(), (std::vector<std::uint8_t>{255, 0, 128, 255, 64, 191, 1, 255}));
}

class CubeLutLoad : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  velmora::test_support::TempDir temp_{"velmora-lut"};
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(CubeLutLoad, ReadsAndParsesAFile) {
  const std::string text = "TITLE \"x\"\r\nLUT_3D_SIZE 2\r\n" + identity_rows(2);
  const auto loaded = CubeLut::load(write("ok.cube", text));
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  EXPECT_EQ(*loaded, *CubeLut::parse(text));
}

TEST_F(CubeLutLoad, ParseFailureKeepsTheLutError) {
  const auto loaded = CubeLut::load(write("bad.cube", "LUT_3D_SIZE 2\n" + rows(7)));
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().stage(), LutFileError::Stage::Parse);
  const LutError* parse_error = loaded.error().parse_error();
  ASSERT_NE(parse_error, nullptr);
  EXPECT_EQ(*parse_error, LutError(lut_error::EntryCount{8, 7}));
  EXPECT_EQ(loaded.error().message(), "expected 8 data rows, found 7");
}

TEST_F(CubeLutLoad, ReadFailuresNameTheReason) {
  const auto big = dir_ / "big.cube";
  std::filesystem::resize_file(write("big.cube", ""), kCubeFileMaxBytes + 1);  // sparse, cheap
  struct Case {
    std::filesystem::path path;
    const char* message;
  };
  const Case cases[] = {
      {dir_ / "absent.cube", "No such file or directory"},
      {dir_, "Is a directory"},
      {big, "file is larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto loaded = CubeLut::load(c.path);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().stage(), LutFileError::Stage::Read);
    EXPECT_EQ(loaded.error().parse_error(), nullptr);
    EXPECT_EQ(loaded.error().message(), c.message);
  }
}

TEST_F(CubeLutLoad, EndlessDeviceStopsAtTheLimit) {
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  const auto loaded = CubeLut::load("/dev/zero");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message(), "file is larger than 64 MiB");
}

}  // namespace
}  // namespace velmora::compositor
