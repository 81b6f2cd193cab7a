#include "unicode.hpp"

namespace velmora::text::detail {
namespace {

// Decodes one code point at i; returns it and its byte length (at least 1).
std::pair<char32_t, std::size_t> decode_one(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned b0 = byte(i);
  if (b0 < 0x80U) {
    return {b0, 1};
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2U && b0 <= 0xDFU) {
    len = 2;
    cp = b0 & 0x1FU;
    min = 0x80;
  } else if (b0 >= 0xE0U && b0 <= 0xEFU) {
    len = 3;
    cp = b0 & 0x0FU;
    min = 0x800;
  } else if (b0 >= 0xF0U && b0 <= 0xF4U) {
    len = 4;
    cp = b0 & 0x07U;
    min = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (i + len > s.size()) {
    return {0xFFFD, 1};
  }
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned b = byte(i + k);
    if ((b & 0xC0U) != 0x80U) {
      return {0xFFFD, 1};
    }
    cp = (cp << 6U) | (b & 0x3FU);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {0xFFFD, 1};
  }
  return {cp, len};
}

}  // namespace

DecodedText decode_utf8(std::string_view text) {
  DecodedText out;
  out.cps.reserve(text.size());
  out.byte_of.reserve(text.size() + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [cp, len] = decode_one(text, i);
    out.cps.push_back(cp);
    out.byte_of.push_back(static_cast<std::uint32_t>(i));
    i += len;
  }
  out.byte_of.push_back(static_cast<std::uint32_t>(text.size()));
  out.u16.reserve(out.cps.size());
  out.cp_of_u16.reserve(out.cps.size() + 1);
  for (std::size_t k = 0; k < out.cps.size(); ++k) {
    const char32_t cp = out.cps[k];
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out.u16.push_back(static_cast<char16_t>(0xD800 + (v >> 10U)));
      out.u16.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FFU)));
      out.cp_of_u16.push_back(static_cast<std::uint32_t>(k));
      out.cp_of_u16.push_back(static_cast<std::uint32_t>(k));
    } else {
      out.u16.push_back(static_cast<char16_t>(cp));
      out.cp_of_u16.push_back(static_cast<std::uint32_t>(k));
    }
  }
  out.cp_of_u16.push_back(static_cast<std::uint32_t>(out.cps.size()));
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> split_paragraphs(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t term = 0;
    if (c == '\r') {
      term = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    } else if (c == '\n' || c == 0x0B || c == 0x0C) {
      term = 1;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      term = 2;  // NEL
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      term = 3;  // LS, PS
    }
    if (term != 0) {
      out.emplace_back(start, i);
      i += term;
      start = i;
    } else {
      ++i;
    }
  }
  out.emplace_back(start, text.size());
  return out;
}

}  // namespace velmora::text::detail
