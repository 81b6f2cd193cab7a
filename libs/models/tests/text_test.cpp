#include "velmora/models/text.hpp"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <string>
#include <string_view>

namespace velmora::models {
namespace {

struct CaseRow {
  TextCase text_case;
  std::string_view in;
  std::string_view out;
};

void expect_rows(std::initializer_list<CaseRow> rows) {
  for (const CaseRow& r : rows) {
    EXPECT_EQ(apply_case(r.text_case, r.in), r.out) << debug_name(r.text_case) << " of \"" << r.in << '"';
  }
}

TEST(TextCase, UpperAndLowerUseFullMappings) {
  expect_rows({
      {TextCase::Upper, "straße", "STRASSE"},
      {TextCase::Upper, "ﬁne ŉ", "FINE ʼN"},
      {TextCase::Upper, "ǆ", "Ǆ"},
      {TextCase::Upper, "héllo wörld 42!", "HÉLLO WÖRLD 42!"},
      {TextCase::Upper, "𐐨", "𐐀"},  // outside the BMP
      {TextCase::Lower, "HÉLLO WÖRLD", "héllo wörld"},
      {TextCase::Lower, "İ", "i\u0307"},  // one character becomes two
      {TextCase::Lower, "SS", "ss"},
      {TextCase::Lower, "𐐀", "𐐨"},
  });
}

TEST(TextCase, LowerAppliesFinalSigma) {
  expect_rows({
      {TextCase::Lower, "ΟΔΟΣ", "οδος"},
      {TextCase::Lower, "ΣΑΣ ΣΑΣ", "σας σας"},
      {TextCase::Lower, "Σ", "σ"},  // not preceded by a letter
      {TextCase::Lower, " Σ ", " σ "},
      {TextCase::Lower, "ΑΣ.", "ας."},            // a full stop is case-ignorable, then the end
      {TextCase::Lower, "ΑΣ'Α", "ασ'α"},          // followed, past an apostrophe, by a letter
      {TextCase::Lower, "Α.Σ", "α.ς"},            // preceded, past a full stop, by a letter
      {TextCase::Lower, "ΑΣ1", "ας1"},            // a digit is neither cased nor ignorable
      {TextCase::Lower, "ΑΣ\u0301", "ας\u0301"},  // a combining accent is ignorable
  });
}

TEST(TextCase, TitleUppercasesAfterWhiteSpaceOnly) {
  expect_rows({
      {TextCase::Title, "hello  wORLD", "Hello  World"},
      {TextCase::Title, "  lead and trail  ", "  Lead And Trail  "},
      {TextCase::Title, "(hi there)", "(hi There)"},
      {TextCase::Title, "3RD place", "3rd Place"},
      {TextCase::Title, "ßeta", "SSeta"},
      {TextCase::Title, "a\tb\nc\u00A0d", "A\tB\nC\u00A0D"},
      {TextCase::Title, "a\u3000b\u2028c\u0085d", "A\u3000B\u2028C\u0085D"},
      {TextCase::Title, "a\u200Bb", "A\u200Bb"},  // zero-width space is not white space
      {TextCase::Title, "ǆungla", "Ǆungla"},      // uppercase, not titlecase (ǅ)
      {TextCase::Title, "ΟΔΟΣ", "Οδοσ"},          // no Final_Sigma here
  });
}

TEST(TextCase, EmptyAndNormal) {
  for (TextCase c : {TextCase::Normal, TextCase::Upper, TextCase::Lower, TextCase::Title}) {
    EXPECT_EQ(apply_case(c, ""), "") << debug_name(c);
  }
  const std::string raw = "MiXeD \xFF\xC0 ß";
  EXPECT_EQ(apply_case(TextCase::Normal, raw), raw);
}

TEST(TextCase, IllFormedUtf8ReadsAsReplacementCharacters) {
  expect_rows({
      {TextCase::Upper,
       "a\xFF"
       "b",
       "A\uFFFDB"},
      {TextCase::Upper, "\xC0\xAF", "\uFFFD\uFFFD"},  // overlong lead and a lone continuation
      {TextCase::Upper, "x\xE2\x82", "X\uFFFD"},      // truncated: one maximal subpart
      {TextCase::Upper,
       "\xF0\x9F\x98"
       "a",
       "\uFFFDA"},
      {TextCase::Upper, "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {TextCase::Lower, "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {TextCase::Title, "\x80word", "\uFFFDword"},                        // U+FFFD begins the word
  });
}

// Whole-string ICU case mapping in the root locale, for comparison.
std::string icu_map(std::string_view text, bool upper) {
  std::u16string in(text.size() + 1, u'\0');
  int32_t in_len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(in.data(), static_cast<int32_t>(in.size()), &in_len, text.data(), static_cast<int32_t>(text.size()),
                &status);
  std::u16string out(in_len * 3 + 4, u'\0');
  const int32_t out_len =
      upper ? u_strToUpper(out.data(), static_cast<int32_t>(out.size()), in.data(), in_len, "", &status)
            : u_strToLower(out.data(), static_cast<int32_t>(out.size()), in.data(), in_len, "", &status);
  std::string utf8(static_cast<std::size_t>(out_len) * 3 + 4, '\0');
  int32_t utf8_len = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8_len, out.data(), out_len, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  utf8.resize(static_cast<std::size_t>(utf8_len));
  return utf8;
}

TEST(TextCase, AgreesWithIcuWholeStringMappingOnWellFormedText) {
  for (const char* text : {"ΌΣΟΣ ΟΔΥΣΣΕΥΣ.", "ΑΣ'Σ Σ-Σ", "Σ\u0345Σ", "ΑΣ\u0345", "İstanbul ǅungla ǈ ﬃ ŉ ΐ",
                           "Straße, DŽ, ǲ", "ᾼ ῼ ﬀ \u0130\u0307", "abc ÀÉÎ Ωmega 𐐀𐐨", "ΑΣ\U0001D165"}) {
    EXPECT_EQ(apply_case(TextCase::Upper, text), icu_map(text, true)) << text;
    EXPECT_EQ(apply_case(TextCase::Lower, text), icu_map(text, false)) << text;
  }
}

TEST(WhiteSpace, ListedCharactersOnly) {
  for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029,
                     0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x180E, 0x200B, 0x200C, 0x2060, 0xFEFF, 0x3001}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

TEST(WhiteSpace, TrimAndBlank) {
  struct Row {
    std::string_view in;
    std::string_view trimmed;
  };
  const Row rows[] = {
      {"", ""},
      {"   ", ""},
      {"\u00A0\u3000\t", ""},
      {"  a b  ", "a b"},
      {"\u2005clip.json\u2028", "clip.json"},
      {"x\xE2\x80", "x\xE2\x80"},  // a truncated sequence is not white space
      {"\x85", "\x85"},            // a bare byte 0x85 is not U+0085
      {"\u200Bz\u200B", "\u200Bz\u200B"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(trim_white_space(r.in), r.trimmed) << '"' << r.in << '"';
    EXPECT_EQ(is_blank(r.in), r.trimmed.empty()) << '"' << r.in << '"';
  }
}

}  // namespace
}  // namespace velmora::models
