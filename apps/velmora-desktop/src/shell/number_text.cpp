#include "shell/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace velmora::shell {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the literal's shape and writes it with a point as the separator.
std::optional<std::string> normalised_literal(std::string_view text, char separator) {
  std::string out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      out.push_back('-');
    }
    ++i;
  }
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
      out.push_back(c);
    } else if (c == separator && !point) {
      point = true;
      out.push_back('.');
    } else {
      break;
    }
  }
  if (digits == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    out.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      out.push_back(text[i]);
      ++i;
    }
    std::size_t exponent_digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      ++exponent_digits;
      out.push_back(text[i]);
    }
    if (exponent_digits == 0) {
      return std::nullopt;
    }
  }
  if (i != text.size()) {
    return std::nullopt;
  }
  return out;
}

// For a literal out of double's range: true when it is too large (rather
// than too small), judged by its decimal magnitude.
bool literal_too_large(std::string_view literal) {
  const auto e = literal.find('e');
  const auto mantissa = literal.substr(0, e);
  long long magnitude = 0;
  bool seen_nonzero = false;
  bool after_point = false;
  for (const char c : mantissa) {
    if (c == '.') {
      after_point = true;
    } else if (is_digit(c)) {
      seen_nonzero = seen_nonzero || c != '0';
      if (!after_point && seen_nonzero) {
        ++magnitude;
      } else if (after_point && !seen_nonzero) {
        --magnitude;
      }
    }
  }
  long long exponent = 0;
  if (e != std::string_view::npos) {
    auto digits = literal.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
      digits.remove_prefix(1);
    }
    for (const char c : digits) {
      exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    }
    exponent = negative ? -exponent : exponent;
  }
  return seen_nonzero && magnitude + exponent > 0;
}

}  // namespace

std::optional<float> read_number(std::string_view text, char decimal_separator) {
  const auto literal = normalised_literal(text, decimal_separator);
  if (!literal) {
    return std::nullopt;
  }
  double value = 0;
  const auto* first = literal->data();
  const auto* last = first + literal->size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last || (error != std::errc{} && error != std::errc::result_out_of_range)) {
    return std::nullopt;
  }
  if (error == std::errc::result_out_of_range) {
    if (literal_too_large(*literal)) {
      return std::nullopt;
    }
    return literal->front() == '-' ? -0.0F : 0.0F;  // too small: reads as zero
  }
  const auto single = static_cast<float>(value);
  if (!std::isfinite(single)) {
    return std::nullopt;
  }
  return single;
}

std::string whole_number_text(float value) { return fmt::format("{}", std::round(value)); }

std::string export_label(bool job_running, double progress) {
  if (!job_running) {
    return "Export";
  }
  const double p = std::fmax(std::fmin(progress, 1.0), 0.0);
  return fmt::format("Exporting {}%", static_cast<int>(std::round(p * 100)));
}

std::int32_t bump_counter(std::int32_t value) {
  return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1;
}

}  // namespace velmora::shell
