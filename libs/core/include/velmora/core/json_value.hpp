#pragma once
// The JSON value tree shared by every reader and writer of Velmora.
//
// Integers and floats stay apart by how the text wrote them: a number with a
// '.', 'e' or 'E' is a float, anything else an integer. Integers keep the whole
// u64 and i64 ranges exactly. Objects keep one member per key, sorted by the
// key's bytes, so reading them visits keys in ascending order and writing them
// gives sorted keys; a key repeated in the text keeps its last value and is
// flagged, for the readers that must refuse repeats.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::core::json {

enum class Kind : std::uint8_t { Null, Bool, Integer, Float, String, Array, Object };

class Value;
class Member;

using Array = std::vector<Value>;

// Members sorted ascending by key (bytes compared as unsigned), keys unique.
class Object {
 public:
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  Object() = default;

  // Defined below Member: clang instantiates vector's constexpr members where
  // they are used, which needs Member complete.
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const;
  [[nodiscard]] iterator begin();
  [[nodiscard]] iterator end();
  [[nodiscard]] const_iterator begin() const;
  [[nodiscard]] const_iterator end() const;
  void reserve(std::size_t n);

  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

  // True when the parsed text gave this key more than once (the value kept
  // is the last one).
  [[nodiscard]] bool is_repeated(std::string_view key) const;
  [[nodiscard]] bool has_repeated_keys() const;

  // Sets the member, keeping the order; returns the stored value.
  Value& insert_or_assign(std::string key, Value value);
  // The member's value, a null member being added when the key is absent.
  Value& operator[](std::string_view key);
  // Takes the member out; nullopt when absent.
  std::optional<Value> remove(std::string_view key);

  friend bool operator==(const Object& a, const Object& b);

 private:
  friend class Parser;
  [[nodiscard]] std::size_t lower_bound(std::string_view key) const;
  std::vector<Member> members_;
};

class Value {
 public:
  // The constructors are implicit on purpose, so that building a tree reads
  // like the JSON it stands for.
  Value() noexcept : kind_(Kind::Null) {}
  Value(std::nullptr_t) noexcept : kind_(Kind::Null) {}
  template <std::same_as<bool> B>
  Value(B b) noexcept : kind_(Kind::Bool) {
    bool_ = b;
  }
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Value(I i) noexcept : kind_(Kind::Integer) {
    if constexpr (std::is_signed_v<I>) {
      negative_ = i < 0;
      uint_ = negative_ ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    } else {
      uint_ = i;
    }
  }
  // Any double, non-finite ones included; the writers refuse those.
  template <std::floating_point F>
  Value(F f) noexcept : kind_(Kind::Float) {
    float_ = static_cast<double>(f);
  }
  Value(std::string s) : kind_(Kind::String) { new (&string_) std::string(std::move(s)); }
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(const char* s) : Value(std::string(s)) {}
  Value(Array a) : kind_(Kind::Array) { new (&array_) Array(std::move(a)); }
  Value(Object o);

  // A float, or null when the number is not finite (for documents that
  // describe a state and may show a missing number as null).
  static Value finite_or_null(double d) { return std::isfinite(d) ? Value(d) : Value(); }
  // An integer from its sign and magnitude; a magnitude above 2^63 with the
  // sign set is clamped to i64 min.
  static Value integer(bool negative, std::uint64_t magnitude);

  Value(const Value& other);
  Value(Value&& other) noexcept : kind_(Kind::Null) { move_from(std::move(other)); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { destroy(); }

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool is_null() const { return kind_ == Kind::Null; }
  [[nodiscard]] bool is_bool() const { return kind_ == Kind::Bool; }
  [[nodiscard]] bool is_integer() const { return kind_ == Kind::Integer; }
  [[nodiscard]] bool is_float() const { return kind_ == Kind::Float; }
  [[nodiscard]] bool is_number() const { return kind_ == Kind::Integer || kind_ == Kind::Float; }
  [[nodiscard]] bool is_string() const { return kind_ == Kind::String; }
  [[nodiscard]] bool is_array() const { return kind_ == Kind::Array; }
  [[nodiscard]] bool is_object() const { return kind_ == Kind::Object; }

  // Accessors: the kind must match (checked in debug builds).
  [[nodiscard]] bool as_bool() const;
  [[nodiscard]] const std::string& as_string() const;
  [[nodiscard]] std::string& as_string();
  [[nodiscard]] const Array& as_array() const;
  [[nodiscard]] Array& as_array();
  [[nodiscard]] const Object& as_object() const;
  [[nodiscard]] Object& as_object();

  // Integers as sign and magnitude ("-0" is the integer 0, without sign).
  [[nodiscard]] bool is_negative_integer() const { return kind_ == Kind::Integer && negative_; }
  [[nodiscard]] std::uint64_t magnitude() const { return uint_; }
  // The integer when it fits; nullopt for other kinds and other ranges.
  [[nodiscard]] std::optional<std::uint64_t> as_u64() const;
  [[nodiscard]] std::optional<std::int64_t> as_i64() const;
  // Any number as a double (integers rounded to nearest); nullopt otherwise.
  [[nodiscard]] std::optional<double> as_f64() const;

  // Member lookup on an object; nullptr when absent or not an object.
  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);

  // Byte offset of the value's first character in the parsed text (0 for
  // values built in code). Readers use it to place their messages.
  [[nodiscard]] std::uint32_t offset() const { return offset_; }
  void set_offset(std::uint32_t offset) { offset_ = offset; }

  // Deep equality; an integer never equals a float, and offsets and repeat
  // flags are ignored.
  friend bool operator==(const Value& a, const Value& b);

 private:
  friend class Parser;
  // Scalars own nothing: these stay inline and cheap, the owning kinds go
  // out of line.
  [[nodiscard]] bool owns_memory() const { return kind_ >= Kind::String; }
  void destroy() noexcept {
    if (owns_memory()) destroy_owned();
    kind_ = Kind::Null;
  }
  void move_from(Value&& other) noexcept {
    negative_ = other.negative_;
    offset_ = other.offset_;
    if (other.owns_memory()) {
      move_owned_from(std::move(other));
      return;
    }
    switch (other.kind_) {
      case Kind::Bool:
        bool_ = other.bool_;
        break;
      case Kind::Integer:
        uint_ = other.uint_;
        break;
      case Kind::Float:
        float_ = other.float_;
        break;
      default:
        break;
    }
    kind_ = other.kind_;
    other.kind_ = Kind::Null;
  }
  void destroy_owned() noexcept;
  void move_owned_from(Value&& other) noexcept;
  void copy_from(const Value& other);

  Kind kind_;
  bool negative_ = false;
  std::uint32_t offset_ = 0;
  union {
    bool bool_;
    std::uint64_t uint_;
    double float_;
    std::string string_;
    Array array_;
    Object object_;
  };
};

class Member {
 public:
  Member(std::string key, Value value) : key_(std::move(key)), value_(std::move(value)) {}

  [[nodiscard]] const std::string& key() const { return key_; }
  [[nodiscard]] const Value& value() const { return value_; }
  [[nodiscard]] Value& value() { return value_; }
  // The key occurred more than once in the parsed object.
  [[nodiscard]] bool repeated() const { return repeated_; }

  friend bool operator==(const Member& a, const Member& b) { return a.key_ == b.key_ && a.value_ == b.value_; }

 private:
  friend class Object;
  friend class Parser;
  std::string key_;
  Value value_;
  bool repeated_ = false;
};

inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline void Object::reserve(std::size_t n) { members_.reserve(n); }
inline Value::Value(Object o) : kind_(Kind::Object) { new (&object_) Object(std::move(o)); }

}  // namespace velmora::core::json
