#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::shell {

// Reads a number box's text: the whole text must be a decimal literal (sign,
// digits with at most one decimal separator, optional exponent). White space
// anywhere refuses the text, and so does a result that is not finite (a
// word like "inf", or a magnitude beyond single precision): such a value
// could not be saved.
std::optional<float> read_number(std::string_view text, char decimal_separator = '.');

// The number box's display: the value rounded to a whole number, halves away
// from zero, written without a decimal point ("-0" for a negative zero).
std::string whole_number_text(float value);

// "Export", or "Exporting N%" while a job runs, N the progress clamped to
// 0..1 in percent, halves away from zero.
std::string export_label(bool job_running, double progress);

// Adds one to a counter, staying at the largest int once there.
std::int32_t bump_counter(std::int32_t value);

}  // namespace velmora::shell
