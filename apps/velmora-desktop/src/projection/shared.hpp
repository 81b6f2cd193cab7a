#pragma once
// The value types the UI records are made of: immutable text and lists that a
// copy shares instead of duplicating, an image handle and the 8-bit colour.
// A record is rebuilt on every publish and copied into many bindings, so a
// copy must cost reference counts, not allocations.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/core/values.hpp"

namespace velmora::projection {

// Red, green, blue, alpha; the default is transparent black.
using Color = core::Rgba;

// Shared immutable text. Unset and empty read the same.
class Text {
 public:
  Text() = default;
  Text(std::string value)  // NOLINT(google-explicit-constructor): records are filled from std::string
      : value_(value.empty() ? nullptr : std::make_shared<const std::string>(std::move(value))) {}
  Text(const char* value)
      : Text(value != nullptr ? std::string(value) : std::string()) {}  // NOLINT(google-explicit-constructor)
  explicit Text(std::string_view value) : Text(std::string(value)) {}

  [[nodiscard]] const std::string& str() const { return value_ ? *value_ : empty_string(); }
  [[nodiscard]] std::string_view view() const { return str(); }
  [[nodiscard]] bool empty() const { return !value_ || value_->empty(); }
  // Both copies hold the same characters (not merely equal ones).
  [[nodiscard]] bool shares_with(const Text& other) const { return value_ == other.value_; }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }

 private:
  static const std::string& empty_string() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> value_;
};

std::ostream& operator<<(std::ostream& out, const Text& text);

// A shared immutable list. Unset and empty read the same.
template <typename T>
class List {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() = default;
  List(std::vector<T> items)  // NOLINT(google-explicit-constructor): the list-wrapping step of the projection
      : items_(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}
  List(std::initializer_list<T> items) : List(std::vector<T>(items)) {}

  [[nodiscard]] const std::vector<T>& items() const { return items_ ? *items_ : empty_items(); }
  [[nodiscard]] std::size_t size() const { return items_ ? items_->size() : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] const T& operator[](std::size_t index) const { return (*items_)[index]; }
  [[nodiscard]] const_iterator begin() const { return items().begin(); }
  [[nodiscard]] const_iterator end() const { return items().end(); }
  [[nodiscard]] bool shares_with(const List& other) const { return items_ == other.items_; }

  friend bool operator==(const List& a, const List& b)
    requires requires(const T& x) { x == x; }
  {
    return a.items() == b.items();
  }

 private:
  static const std::vector<T>& empty_items() {
    static const std::vector<T> empty;
    return empty;
  }
  std::shared_ptr<const std::vector<T>> items_;
};

// A picture for the UI (a library thumbnail); null pixels are the empty image.
struct Image {
  std::shared_ptr<const core::RgbaImage> pixels;

  [[nodiscard]] bool empty() const { return !pixels || pixels->width == 0 || pixels->height == 0; }
  // Same picture: the same shared pixels.
  friend bool operator==(const Image& a, const Image& b) { return a.pixels == b.pixels; }
};

}  // namespace velmora::projection
