#include <gtest/gtest.h>

#include "unicode.hpp"

namespace velmora::text::detail {
namespace {

TEST(SplitParagraphs, Terminators) {
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::string text;
    Ranges want;
  };
  const Case cases[] = {
      {"", {{0, 0}}},
      {"abc", {{0, 3}}},
      {"a\nb", {{0, 1}, {2, 3}}},
      {"a\r\nb", {{0, 1}, {3, 4}}},
      {"a\rb", {{0, 1}, {2, 3}}},
      {"a\n", {{0, 1}, {2, 2}}},
      {"\n\n", {{0, 0}, {1, 1}, {2, 2}}},
      {"a\xC2\x85"
       "b",
       {{0, 1}, {3, 4}}},
      {"a\xE2\x80\xA9"
       "b",
       {{0, 1}, {4, 5}}},
      {"a\xE2\x80\xA0"
       "b",
       {{0, 5}}},  // a dagger, not a separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_paragraphs(c.text), c.want) << c.text;
  }
}

TEST(DecodeUtf8, InvalidBytesBecomeReplacementCharacters) {
  const DecodedText d = decode_utf8("a\xFF\xC3\xA9\xF0\x9F\x98\x80\xE2\x82");
  EXPECT_EQ(d.cps, (std::vector<char32_t>{'a', 0xFFFD, 0xE9, 0x1F600, 0xFFFD, 0xFFFD}));
  EXPECT_EQ(d.byte_of, (std::vector<std::uint32_t>{0, 1, 2, 4, 8, 9, 10}));
  EXPECT_EQ(d.u16.size(), 7U);  // the emoji takes a surrogate pair
  EXPECT_EQ(d.cp_of_u16, (std::vector<std::uint32_t>{0, 1, 2, 3, 3, 4, 5, 6}));
  // Overlong forms and surrogates are refused.
  EXPECT_EQ(decode_utf8("\xC0\xAF").cps, (std::vector<char32_t>{0xFFFD, 0xFFFD}));
  EXPECT_EQ(decode_utf8("\xED\xA0\x80").cps.front(), 0xFFFDU);
}

}  // namespace
}  // namespace velmora::text::detail
