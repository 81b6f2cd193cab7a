#pragma once
// Unicode text helpers for text clips: the case transform applied before
// layout, and white space as the text and generator checks understand it.

#include <string>
#include <string_view>

#include "velmora/models/text_style.hpp"

namespace velmora::models {

// TextCase's apply: the transformed copy of UTF-8 `text`. (Named apply_case
// so that a std::string argument cannot pull in std::apply by lookup.)
// - Normal: the bytes unchanged.
// - Upper / Lower: full Unicode case mappings, so one character may become
//   several (ß becomes SS); Lower maps a capital sigma that ends a word to ς.
// - Title: the full uppercase mapping of every character that follows white
//   space or starts the text, the full lowercase mapping of every other one.
// Ill-formed UTF-8 reads as U+FFFD, one per maximal ill-formed subpart.
std::string apply_case(TextCase text_case, std::string_view text);

// The Unicode White_Space characters: U+0009..U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// `text` without leading and trailing white space. Ill-formed bytes are not
// white space and stay.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or holds only white space: nothing to draw.
bool is_blank(std::string_view text);

}  // namespace velmora::models
