#pragma once
// UTF-8 decoding with byte offsets, and the UTF-16 view ICU works on.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::text::detail {

struct DecodedText {
  std::vector<char32_t> cps;            // invalid bytes decode to U+FFFD one byte each
  std::vector<std::uint32_t> byte_of;   // byte offset of each code point; one extra entry: the length
  std::vector<char16_t> u16;            // UTF-16 of cps
  std::vector<std::uint32_t> cp_of_u16; // code point index of each UTF-16 unit; one extra entry
};

DecodedText decode_utf8(std::string_view text);

// Paragraph lines: byte ranges without their terminators (LF, CR, CRLF, VT, FF,
// NEL, LS, PS). Always at least one range; a text ending in a terminator ends
// with an empty paragraph.
std::vector<std::pair<std::size_t, std::size_t>> split_paragraphs(std::string_view text);

}  // namespace velmora::text::detail
