#include "velmora/core/json_value.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace velmora::core::json {
namespace {

// Byte order with bytes taken as unsigned, a prefix first.
bool key_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return c != 0 ? c < 0 : a.size() < b.size();
}

}  // namespace

// ---- Object ----

std::size_t Object::lower_bound(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key,
                             [](const Member& m, std::string_view k) { return key_less(m.key_, k); });
  return static_cast<std::size_t>(it - members_.begin());
}

const Value* Object::find(std::string_view key) const {
  const std::size_t i = lower_bound(key);
  if (i < members_.size() && members_[i].key_ == key) return &members_[i].value_;
  return nullptr;
}

Value* Object::find(std::string_view key) { return const_cast<Value*>(static_cast<const Object&>(*this).find(key)); }

bool Object::is_repeated(std::string_view key) const {
  const std::size_t i = lower_bound(key);
  return i < members_.size() && members_[i].key_ == key && members_[i].repeated_;
}

bool Object::has_repeated_keys() const {
  return std::any_of(members_.begin(), members_.end(), [](const Member& m) { return m.repeated_; });
}

Value& Object::insert_or_assign(std::string key, Value value) {
  const std::size_t i = lower_bound(key);
  if (i < members_.size() && members_[i].key_ == key) {
    members_[i].value_ = std::move(value);
    return members_[i].value_;
  }
  auto it = members_.emplace(members_.begin() + static_cast<std::ptrdiff_t>(i), std::move(key), std::move(value));
  return it->value_;
}

Value& Object::operator[](std::string_view key) {
  const std::size_t i = lower_bound(key);
  if (i < members_.size() && members_[i].key_ == key) return members_[i].value_;
  auto it = members_.emplace(members_.begin() + static_cast<std::ptrdiff_t>(i), std::string(key), Value());
  return it->value_;
}

std::optional<Value> Object::remove(std::string_view key) {
  const std::size_t i = lower_bound(key);
  if (i >= members_.size() || members_[i].key_ != key) return std::nullopt;
  Value v = std::move(members_[i].value_);
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
  return v;
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

// ---- Value ----

Value Value::integer(bool negative, std::uint64_t magnitude) {
  Value v;
  v.kind_ = Kind::Integer;
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
  v.negative_ = negative && magnitude != 0;
  v.uint_ = negative ? std::min(magnitude, kMinMagnitude) : magnitude;
  return v;
}

Value::Value(const Value& other) : kind_(Kind::Null) { copy_from(other); }

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value tmp(other);
    destroy();
    move_from(std::move(tmp));
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // `other` may live inside this value (v = std::move(v.as_array()[0])):
    // take it out before destroying our own payload.
    Value tmp;
    tmp.move_from(std::move(other));
    destroy();
    move_from(std::move(tmp));
  }
  return *this;
}

void Value::destroy_owned() noexcept {
  switch (kind_) {
    case Kind::String:
      string_.~basic_string();
      break;
    case Kind::Array:
      array_.~vector();
      break;
    case Kind::Object:
      object_.~Object();
      break;
    default:
      break;
  }
}

void Value::copy_from(const Value& other) {
  negative_ = other.negative_;
  offset_ = other.offset_;
  switch (other.kind_) {
    case Kind::Null:
      break;
    case Kind::Bool:
      bool_ = other.bool_;
      break;
    case Kind::Integer:
      uint_ = other.uint_;
      break;
    case Kind::Float:
      float_ = other.float_;
      break;
    case Kind::String:
      new (&string_) std::string(other.string_);
      break;
    case Kind::Array:
      new (&array_) Array(other.array_);
      break;
    case Kind::Object:
      new (&object_) Object(other.object_);
      break;
  }
  kind_ = other.kind_;
}

void Value::move_owned_from(Value&& other) noexcept {
  switch (other.kind_) {
    case Kind::Null:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Float:
      break;
    case Kind::String:
      new (&string_) std::string(std::move(other.string_));
      break;
    case Kind::Array:
      new (&array_) Array(std::move(other.array_));
      break;
    case Kind::Object:
      new (&object_) Object(std::move(other.object_));
      break;
  }
  kind_ = other.kind_;
  other.destroy();
}

bool Value::as_bool() const {
  assert(kind_ == Kind::Bool);
  return bool_;
}
const std::string& Value::as_string() const {
  assert(kind_ == Kind::String);
  return string_;
}
std::string& Value::as_string() {
  assert(kind_ == Kind::String);
  return string_;
}
const Array& Value::as_array() const {
  assert(kind_ == Kind::Array);
  return array_;
}
Array& Value::as_array() {
  assert(kind_ == Kind::Array);
  return array_;
}
const Object& Value::as_object() const {
  assert(kind_ == Kind::Object);
  return object_;
}
Object& Value::as_object() {
  assert(kind_ == Kind::Object);
  return object_;
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (kind_ != Kind::Integer || (negative_ && uint_ != 0)) return std::nullopt;
  return uint_;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (kind_ != Kind::Integer) return std::nullopt;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative_) {
    if (uint_ > kMax + 1) return std::nullopt;
    return uint_ == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(uint_);
  }
  if (uint_ > kMax) return std::nullopt;
  return static_cast<std::int64_t>(uint_);
}

std::optional<double> Value::as_f64() const {
  if (kind_ == Kind::Float) return float_;
  if (kind_ == Kind::Integer) {
    const double m = static_cast<double>(uint_);
    return negative_ ? -m : m;
  }
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const { return kind_ == Kind::Object ? object_.find(key) : nullptr; }

Value* Value::find(std::string_view key) { return kind_ == Kind::Object ? object_.find(key) : nullptr; }

bool operator==(const Value& a, const Value& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Kind::Null:
      return true;
    case Kind::Bool:
      return a.bool_ == b.bool_;
    case Kind::Integer:
      return a.uint_ == b.uint_ && a.negative_ == b.negative_;
    case Kind::Float:
      return a.float_ == b.float_;
    case Kind::String:
      return a.string_ == b.string_;
    case Kind::Array:
      return a.array_ == b.array_;
    case Kind::Object:
      return a.object_ == b.object_;
  }
  return false;
}

}  // namespace velmora::core::json
