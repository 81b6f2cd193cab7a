#include "velmora/models/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::models {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of UTF-8 `s` at `i`, advancing `i`. An ill-formed
// sequence yields U+FFFD and consumes its maximal subpart (at least one byte),
// the substitution practice Unicode recommends.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i++);
  if (b0 < 0x80) return b0;
  std::size_t extra = 0;
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1FU;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0FU;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07U;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return kReplacement;
  }
  for (std::size_t k = 0; k < extra; ++k) {
    if (i >= s.size()) return kReplacement;
    const std::uint8_t b = byte(i);
    if (b < lo || b > hi) return kReplacement;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6U) | (b & 0x3FU);
    ++i;
  }
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  const auto put = [&](std::uint32_t v) { out.push_back(static_cast<char>(static_cast<std::uint8_t>(v))); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0U | (cp >> 6U));
    put(0x80U | (cp & 0x3FU));
  } else if (cp < 0x10000) {
    put(0xE0U | (cp >> 12U));
    put(0x80U | ((cp >> 6U) & 0x3FU));
    put(0x80U | (cp & 0x3FU));
  } else {
    put(0xF0U | (cp >> 18U));
    put(0x80U | ((cp >> 12U) & 0x3FU));
    put(0x80U | ((cp >> 6U) & 0x3FU));
    put(0x80U | (cp & 0x3FU));
  }
}

enum class Mapping : std::uint8_t { Upper, Lower };

// Appends the full case mapping of one code point. ICU's root-locale mappings
// of a lone character are exactly the unconditional ones of UnicodeData and
// SpecialCasing (a lone capital sigma is not word-final, so it maps to σ).
void append_mapped(std::string& out, char32_t cp, Mapping mapping) {
  if (cp < 0x80) {  // ASCII needs no table
    char32_t c = cp;
    if (mapping == Mapping::Upper && c >= U'a' && c <= U'z') c -= 0x20;
    if (mapping == Mapping::Lower && c >= U'A' && c <= U'Z') c += 0x20;
    append_utf8(out, c);
    return;
  }
  std::array<UChar, 2> src{};
  int32_t src_len = 1;
  if (cp < 0x10000) {
    src[0] = static_cast<UChar>(cp);
  } else {
    src[0] = static_cast<UChar>(0xD7C0U + (cp >> 10U));
    src[1] = static_cast<UChar>(0xDC00U | (cp & 0x3FFU));
    src_len = 2;
  }
  // A full mapping is at most three code points.
  std::array<UChar, 16> dst{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len =
      mapping == Mapping::Upper
          ? u_strToUpper(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, "", &status)
          : u_strToLower(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, "", &status);
  if (U_FAILURE(status) || len < 0 || len > static_cast<int32_t>(dst.size())) {
    append_utf8(out, cp);
    return;
  }
  for (int32_t k = 0; k < len;) {
    UChar32 c = 0;
    U16_NEXT(dst.data(), k, len, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
}

bool case_ignorable(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASE_IGNORABLE) != 0; }
bool cased(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED) != 0; }

// Whether, after skipping case-ignorable characters, the text from `i` on
// continues with a cased letter.
bool followed_by_cased(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const char32_t cp = next_code_point(text, i);
    if (case_ignorable(cp)) continue;
    return cased(cp);
  }
  return false;
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Whether the nearest earlier character that is not case-ignorable is cased.
  bool after_cased = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    if (cp == 0x03A3 && after_cased && !followed_by_cased(text, i)) {
      append_utf8(out, 0x03C2);  // Final_Sigma: ς
    } else {
      append_mapped(out, cp, Mapping::Lower);
    }
    if (!case_ignorable(cp)) after_cased = cased(cp);
  }
  return out;
}

std::string to_upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) append_mapped(out, next_code_point(text, i), Mapping::Upper);
  return out;
}

std::string to_title(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool word_start = true;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    if (is_white_space(cp)) {
      append_utf8(out, cp);
      word_start = true;
    } else {
      append_mapped(out, cp, word_start ? Mapping::Upper : Mapping::Lower);
      word_start = false;
    }
  }
  return out;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Leading: decode forward.
  while (begin < end) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  // Trailing: step back to the start of the last sequence (at most 4 bytes)
  // and decode it; a tail that is not one whole white-space character stays.
  while (end > begin) {
    bool trimmed = false;
    for (std::size_t len = 1; len <= 3 && len <= end - begin; ++len) {
      std::size_t pos = end - len;
      const char32_t cp = next_code_point(text, pos);
      if (pos == end && is_white_space(cp)) {
        end -= len;
        trimmed = true;
        break;
      }
    }
    if (!trimmed) break;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::string apply_case(TextCase text_case, std::string_view text) {
  switch (text_case) {
    case TextCase::Upper: return to_upper(text);
    case TextCase::Lower: return to_lower(text);
    case TextCase::Title: return to_title(text);
    case TextCase::Normal: break;
  }
  return std::string(text);
}

}  // namespace velmora::models
