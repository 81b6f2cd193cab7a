#pragma once
// Why an edit the assistant asked for was refused: one plain sentence for the
// model, shown to it unchanged.

#include <expected>
#include <string>
#include <utility>

namespace velmora::ai::validation {

class Rejection {
 public:
  explicit Rejection(std::string text) : text_(std::move(text)) {}

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] std::string into_text() && { return std::move(text_); }

  friend bool operator==(const Rejection&, const Rejection&) = default;

 private:
  std::string text_;
};

// A checked value, or the first reason it was refused.
template <typename T>
using Checked = std::expected<T, Rejection>;

}  // namespace velmora::ai::validation
