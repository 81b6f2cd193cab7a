#pragma once
// Errors of media decoding and encoding. Their text is their only printed form.

#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace velmora::core {

struct DecodeError {
  enum class Kind : std::uint8_t { Open, Io, Decode, Seek, Unsupported };
  Kind kind;
  std::string detail;

  static DecodeError open(std::string d) { return {Kind::Open, std::move(d)}; }
  static DecodeError io(std::string d) { return {Kind::Io, std::move(d)}; }
  static DecodeError decode(std::string d) { return {Kind::Decode, std::move(d)}; }
  static DecodeError seek(std::string d) { return {Kind::Seek, std::move(d)}; }
  static DecodeError unsupported(std::string d) { return {Kind::Unsupported, std::move(d)}; }

  [[nodiscard]] std::string message() const;
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

struct EncodeError {
  enum class Kind : std::uint8_t { Start, Encode, Unsupported };
  Kind kind;
  std::string detail;

  static EncodeError start(std::string d) { return {Kind::Start, std::move(d)}; }
  static EncodeError encode(std::string d) { return {Kind::Encode, std::move(d)}; }
  static EncodeError unsupported(std::string d) { return {Kind::Unsupported, std::move(d)}; }

  [[nodiscard]] std::string message() const;
  friend bool operator==(const EncodeError&, const EncodeError&) = default;
};

}  // namespace velmora::core

template <>
struct fmt::formatter<velmora::core::DecodeError> : fmt::formatter<std::string_view> {
  auto format(const velmora::core::DecodeError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
template <>
struct fmt::formatter<velmora::core::EncodeError> : fmt::formatter<std::string_view> {
  auto format(const velmora::core::EncodeError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
