#include "json_scan.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>

namespace velmora::decoder::detail {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::expected<JsonTopLevel, std::string> run() {
    skip_space();
    JsonTopLevel top;
    if (!value(0, &top)) return std::unexpected(error_);
    skip_space();
    if (pos_ != text_.size()) return std::unexpected(fail("trailing characters after the JSON value"));
    return top;
  }

 private:
  std::string fail(std::string_view what) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    error_ = fmt::format("{} at line {} column {}", what, line, column);
    return error_;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  bool expect_literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) {
      fail("expected value");
      return false;
    }
    pos_ += word.size();
    return true;
  }

  bool string(std::string* out) {
    ++pos_;  // opening quote
    while (true) {
      if (at_end()) {
        fail("unterminated string");
        return false;
      }
      const char c = peek();
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        fail("control character in string");
        return false;
      }
      if (c == '\\') {
        ++pos_;
        if (at_end()) {
          fail("unterminated string");
          return false;
        }
        const char e = peek();
        if (e == 'u') {
          for (int i = 1; i <= 4; ++i) {
            if (pos_ + static_cast<std::size_t>(i) >= text_.size() ||
                std::isxdigit(static_cast<unsigned char>(text_[pos_ + static_cast<std::size_t>(i)])) == 0) {
              fail("invalid unicode escape");
              return false;
            }
          }
          pos_ += 5;
          if (out != nullptr) out->push_back('?');
          continue;
        }
        static constexpr std::string_view kEscapes = "\"\\/bfnrt";
        static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
        const auto which = kEscapes.find(e);
        if (which == std::string_view::npos) {
          fail("invalid escape");
          return false;
        }
        if (out != nullptr) out->push_back(kMeaning[which]);
        ++pos_;
        continue;
      }
      if (out != nullptr) out->push_back(c);
      ++pos_;
    }
  }

  bool number(double* out) {
    const std::size_t start = pos_;
    if (!at_end() && peek() == '-') ++pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
      return pos_ - from;
    };
    if (at_end()) {
      fail("invalid number");
      return false;
    }
    if (peek() == '0') {
      ++pos_;
    } else if (digits() == 0) {
      fail("invalid number");
      return false;
    }
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (digits() == 0) {
        fail("invalid number");
        return false;
      }
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (digits() == 0) {
        fail("invalid number");
        return false;
      }
    }
    if (out != nullptr) {
      const std::string copy(text_.substr(start, pos_ - start));
      *out = std::strtod(copy.c_str(), nullptr);  // out of range gives ±inf, as JSON readers do
    }
    return true;
  }

  bool value(std::size_t depth, JsonTopLevel* top) {
    if (at_end()) {
      fail("unexpected end of text");
      return false;
    }
    switch (peek()) {
      case '{': return object(depth + 1, top);
      case '[': return array(depth + 1);
      case '"': return string(nullptr);
      case 't': return expect_literal("true");
      case 'f': return expect_literal("false");
      case 'n': return expect_literal("null");
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(nullptr);
        fail("expected value");
        return false;
    }
  }

  bool nest(std::size_t depth) {
    if (depth > kMaxJsonDepth) {
      fail(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
      return false;
    }
    return true;
  }

  bool object(std::size_t depth, JsonTopLevel* top) {
    if (!nest(depth)) return false;
    if (top != nullptr) top->is_object = true;
    ++pos_;
    skip_space();
    if (!at_end() && peek() == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      if (at_end() || peek() != '"') {
        fail(at_end() ? "unexpected end of text" : "expected member name");
        return false;
      }
      std::string key;
      if (!string(top != nullptr ? &key : nullptr)) return false;
      skip_space();
      if (at_end() || peek() != ':') {
        fail(at_end() ? "unexpected end of text" : "expected ':'");
        return false;
      }
      ++pos_;
      skip_space();
      if (top != nullptr && !at_end() && (peek() == '-' || (peek() >= '0' && peek() <= '9'))) {
        double v = 0;
        if (!number(&v)) return false;
        top->numbers[key] = v;
      } else {
        if (top != nullptr) top->numbers.erase(key);
        if (!value(depth, nullptr)) return false;
      }
      if (top != nullptr) top->present[key] = true;
      skip_space();
      if (at_end()) {
        fail("unexpected end of text");
        return false;
      }
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return true;
      }
      fail("expected ',' or '}'");
      return false;
    }
  }

  bool array(std::size_t depth) {
    if (!nest(depth)) return false;
    ++pos_;
    skip_space();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      if (!value(depth, nullptr)) return false;
      skip_space();
      if (at_end()) {
        fail("unexpected end of text");
        return false;
      }
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      fail("expected ',' or ']'");
      return false;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::expected<JsonTopLevel, std::string> scan_json(std::string_view text) { return Scanner(text).run(); }

}  // namespace velmora::decoder::detail
