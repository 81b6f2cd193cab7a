#pragma once
// The JSON value tree shared by every reader and writer of Velmora.
//
// Integers and floats stay apart by how the text wrote them: a number with a
// '.', 'e' or 'E' is a float, anything else an integer. Integers keep the whole
// u64 and i64 ranges exactly. Objects keep one member per key, sorted by the
// key's bytes, so reading them visits keys in ascending order and writing them
// gives sorted keys; a key repeated in the text keeps its last value and is
// flagged, for the readers that must refuse repeats.
//
// Layout: a value is 24 bytes. Strings of up to 16 bytes and member names of
// up to 16 bytes live inline; arrays and objects hold one block each (a
// count, a capacity, then the elements), which for a parsed tree comes from
// the parser's arena. Every payload is plain bytes or a
// pointer to a block, so values and members move by copying their bytes,
// which lets containers grow with realloc and the parser build a container
// with one copy of its elements.

#include <cassert>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora::core::json {

enum class Kind : std::uint8_t { Null, Bool, Integer, Float, String, Array, Object };

class Value;
class Member;
class Parser;

namespace detail {

struct Chunk;

// Block of an array or object; the elements follow it. A block comes either
// from malloc (chunk null) or from a chunk of the parser's arena.
struct BlockHeader {
  std::uint32_t size;
  std::uint32_t capacity;
  Chunk* chunk;
};
// What every empty container points at (capacity 0, never written), so that
// no container holds a null block.
inline constinit BlockHeader empty_block{0, 0, nullptr};

// malloc/realloc that throw std::bad_alloc instead of returning null.
void* allocate(std::size_t bytes);
void* reallocate(void* p, std::size_t bytes);
void deallocate(void* p) noexcept;
// Gives back the memory of a block whose elements are gone.
void release_block(BlockHeader* h) noexcept;

// Releases of arena blocks gathered per chunk while a tree is freed, so that
// its chunks' counts change once per run of blocks instead of once per block.
class ReleaseBatch {
 public:
  ReleaseBatch() = default;
  ReleaseBatch(const ReleaseBatch&) = delete;
  ReleaseBatch& operator=(const ReleaseBatch&) = delete;
  ~ReleaseBatch() { flush(); }
  // A block whose elements are gone (the empty block included).
  void release(BlockHeader* h) noexcept;
  // A block known to come from the chunk at `chunk`.
  void release_from(Chunk* chunk) noexcept {
    if (chunk != chunk_) {
      flush();
      chunk_ = chunk;
    }
    ++count_;
  }
  void flush() noexcept;

 private:
  Chunk* chunk_ = nullptr;
  std::uint64_t count_ = 0;
};
// The chunk an arena block lies in (chunks are aligned to their size).
Chunk* chunk_of(const BlockHeader* h) noexcept;

// Hands out the blocks of a parsed tree from large chunks, so that building
// and freeing a tree of many small containers costs few malloc calls. Each
// chunk counts the blocks still alive in it and is freed with the last one,
// so parts of a tree may outlive the rest and move between threads.
class BlockArena {
 public:
  BlockArena() = default;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  ~BlockArena() { retire(); }
  static constexpr std::size_t kChunkBytes = 256 * 1024;
  // Larger blocks get their own malloc, so a chunk wastes little at its end.
  static constexpr std::size_t kLargestBlock = kChunkBytes / 16;

  // A block with room for `capacity` elements of `element_size` bytes; its
  // size is 0.
  BlockHeader* allocate(std::size_t capacity, std::size_t element_size) {
    const std::size_t bytes = sizeof(BlockHeader) + capacity * element_size;
    if (bytes > static_cast<std::size_t>(end_ - next_) || bytes > kLargestBlock) {
      return allocate_slow(capacity, element_size);
    }
    auto* h = reinterpret_cast<BlockHeader*>(next_);
    next_ += bytes;
    ++handed_out_;
    h->size = 0;
    h->capacity = static_cast<std::uint32_t>(capacity);
    h->chunk = chunk_;
    return h;
  }

 private:
  BlockHeader* allocate_slow(std::size_t capacity, std::size_t element_size);
  void retire() noexcept;
  Chunk* chunk_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::uint64_t handed_out_ = 0;
};

// Moves `n` relocatable elements (values, members) by copying their bytes;
// the source elements are then dead and must not be destroyed.
template <typename T>
void relocate(T* dst, const T* src, std::size_t n) noexcept {
  if (n != 0) std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), n * sizeof(T));
}

}  // namespace detail

// A JSON array: a vector of values in one block (the shared empty block when
// empty).
class Array {
 public:
  using value_type = Value;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = Value&;
  using const_reference = const Value&;
  using iterator = Value*;
  using const_iterator = const Value*;

  Array() noexcept = default;
  Array(std::initializer_list<Value> values);
  Array(const Array& other);
  Array(Array&& other) noexcept : h_(std::exchange(other.h_, &detail::empty_block)) {}
  Array& operator=(const Array& other);
  Array& operator=(Array&& other) noexcept;
  ~Array() { release(); }

  [[nodiscard]] std::size_t size() const { return h_->size; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::size_t capacity() const { return h_->capacity; }
  [[nodiscard]] Value* data();
  [[nodiscard]] const Value* data() const;
  // Defined below Value, which they need complete.
  [[nodiscard]] iterator begin();
  [[nodiscard]] iterator end();
  [[nodiscard]] const_iterator begin() const;
  [[nodiscard]] const_iterator end() const;
  [[nodiscard]] Value& operator[](std::size_t i);
  [[nodiscard]] const Value& operator[](std::size_t i) const;
  [[nodiscard]] Value& front();
  [[nodiscard]] const Value& front() const;
  [[nodiscard]] Value& back();
  [[nodiscard]] const Value& back() const;

  void reserve(std::size_t n);
  void push_back(const Value& v);
  void push_back(Value&& v);
  template <typename... Args>
  Value& emplace_back(Args&&... args);
  void pop_back();
  void clear();
  iterator erase(const_iterator pos);

  friend bool operator==(const Array& a, const Array& b);

 private:
  friend class Parser;
  friend class Value;
  // Frees the held block (the empty block after) and takes `h` in its place.
  void adopt(detail::BlockHeader* h) noexcept;
  void release() noexcept;
  void release_into(detail::ReleaseBatch& batch) noexcept;
  // Room for one more element at the end.
  Value* grow_for_one();
  detail::BlockHeader* h_ = &detail::empty_block;
};

// Members sorted ascending by key (bytes compared as unsigned), keys unique.
class Object {
 public:
  using iterator = Member*;
  using const_iterator = const Member*;

  Object() noexcept = default;
  Object(const Object& other);
  Object(Object&& other) noexcept : h_(std::exchange(other.h_, &detail::empty_block)) {}
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object() { release(); }

  [[nodiscard]] std::size_t size() const { return h_->size; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  // Defined below Member, which they need complete.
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

  // Asks the processor to start loading the members' own arrays and
  // objects, for a reader about to visit every member.
  void prefetch_members() const noexcept;

  // Sets the member, keeping the order; returns the stored value.
  Value& insert_or_assign(std::string_view key, Value value);
  // The member's value, a null member being added when the key is absent.
  Value& operator[](std::string_view key);
  // Takes the member out; nullopt when absent.
  std::optional<Value> remove(std::string_view key);

  friend bool operator==(const Object& a, const Object& b);

 private:
  friend class Parser;
  friend class Value;
  [[nodiscard]] Member* data();
  [[nodiscard]] const Member* data() const;
  [[nodiscard]] std::size_t lower_bound(std::string_view key) const;
  Value& insert_at(std::size_t i, std::string_view key, Value&& value);
  // Frees the held block (the empty block after) and takes `h` in its place.
  void adopt(detail::BlockHeader* h) noexcept;
  void release() noexcept;
  void release_into(detail::ReleaseBatch& batch) noexcept;
  detail::BlockHeader* h_ = &detail::empty_block;
};

class Value {
 public:
  // The constructors are implicit on purpose, so that building a tree reads
  // like the JSON it stands for.
  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  template <std::same_as<bool> B>
  Value(B b) noexcept : kind_(Kind::Bool) {
    u_.boolean = b;
  }
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Value(I i) noexcept : kind_(Kind::Integer) {
    if constexpr (std::is_signed_v<I>) {
      const bool negative = i < 0;
      flags_ = negative ? kNegative : 0;
      u_.uint = negative ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    } else {
      u_.uint = i;
    }
  }
  // Any double, non-finite ones included; the writers refuse those.
  template <std::floating_point F>
  Value(F f) noexcept : kind_(Kind::Float) {
    u_.real = static_cast<double>(f);
  }
  Value(std::string_view s) { set_string(s); }
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(Array a) noexcept : kind_(Kind::Array) { new (&u_.array) Array(std::move(a)); }
  Value(Object o) noexcept : kind_(Kind::Object) { new (&u_.object) Object(std::move(o)); }

  // A float, or null when the number is not finite (for documents that
  // describe a state and may show a missing number as null).
  static Value finite_or_null(double d) { return std::isfinite(d) ? Value(d) : Value(); }
  // An integer from its sign and magnitude; a magnitude above 2^63 with the
  // sign set is clamped to i64 min.
  static Value integer(bool negative, std::uint64_t magnitude);

  Value(const Value& other) { copy_from(other); }
  Value(Value&& other) noexcept { take(other); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (owns_heap()) destroy_owned();
  }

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
  // A view of the string's bytes, valid while the value lives unchanged.
  [[nodiscard]] std::string_view as_string() const;
  [[nodiscard]] const Array& as_array() const;
  [[nodiscard]] Array& as_array();
  [[nodiscard]] const Object& as_object() const;
  [[nodiscard]] Object& as_object();

  // Integers as sign and magnitude ("-0" is the integer 0, without sign).
  [[nodiscard]] bool is_negative_integer() const { return kind_ == Kind::Integer && (flags_ & kNegative) != 0; }
  [[nodiscard]] std::uint64_t magnitude() const { return u_.uint; }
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
  friend class Array;
  friend class Object;
  friend class Member;

  static constexpr std::uint8_t kNegative = 1;    // integers
  static constexpr std::uint8_t kHeapString = 2;  // strings longer than kInline
  // An array or object whose elements own no memory (scalars, inline strings
  // and keys), so freeing it need not visit them, and one whose block the
  // parser's arena made, so freeing it need not read the block. The parser
  // sets them; every accessor that could change the elements clears them.
  static constexpr std::uint8_t kPlainElements = 4;
  static constexpr std::uint8_t kArenaBlock = 8;
  static constexpr std::size_t kInline = 16;

  struct HeapString {
    char* data;
    std::size_t size;
  };
  union Payload {
    Payload() noexcept : words{0, 0} {}
    ~Payload() {}
    std::uint64_t words[2];
    bool boolean;
    std::uint64_t uint;
    double real;
    char small[kInline];
    HeapString heap;
    Array array;
    Object object;
  };

  // Only heap strings, arrays and objects need a destructor.
  [[nodiscard]] bool owns_heap() const { return kind_ >= Kind::Array || (flags_ & kHeapString) != 0; }
  // Takes `other`'s payload by copying its bytes and leaves it null.
  void take(Value& other) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Value));
    other.kind_ = Kind::Null;
    other.flags_ = 0;
  }
  void set_string(std::string_view s);
  void destroy_owned() noexcept;
  void destroy_into(detail::ReleaseBatch& batch) noexcept;
  // The block of an array or object.
  [[nodiscard]] const void* block() const noexcept {
    return kind_ == Kind::Array ? static_cast<const void*>(u_.array.h_) : u_.object.h_;
  }
  // Starts loading the block that freeing this value will read, if any.
  void prefetch_for_release() const noexcept {
    if (kind_ >= Kind::Array && (flags_ & (kPlainElements | kArenaBlock)) != (kPlainElements | kArenaBlock)) {
      __builtin_prefetch(block());
    }
  }
  void copy_from(const Value& other);

  Kind kind_ = Kind::Null;
  std::uint8_t flags_ = 0;
  std::uint8_t small_size_ = 0;
  std::uint32_t offset_ = 0;
  Payload u_;
};

class Member {
 public:
  Member(std::string_view key, Value value);
  Member(const Member& other);
  Member(Member&& other) noexcept { take(other); }
  Member& operator=(const Member& other);
  Member& operator=(Member&& other) noexcept;
  ~Member() {
    if (key_size_ > kInlineKey) detail::deallocate(key_.heap);
  }

  [[nodiscard]] std::string_view key() const { return {key_data(), key_size_}; }
  [[nodiscard]] const Value& value() const { return value_; }
  [[nodiscard]] Value& value() { return value_; }
  // The key occurred more than once in the parsed object.
  [[nodiscard]] bool repeated() const { return repeated_; }

  friend bool operator==(const Member& a, const Member& b) { return a.key() == b.key() && a.value_ == b.value_; }

 private:
  friend class Object;
  friend class Parser;
  static constexpr std::size_t kInlineKey = 16;

  Member() noexcept = default;
  [[nodiscard]] const char* key_data() const { return key_size_ > kInlineKey ? key_.heap : key_.small; }
  // Stores the key; inline keys are padded with zero bytes, so the first
  // eight bytes can always be read.
  void set_key(std::string_view key);
  void take(Member& other) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Member));
    other.value_.kind_ = Kind::Null;
    other.value_.flags_ = 0;
    other.key_size_ = 0;
  }

  Value value_;
  union Key {
    char small[kInlineKey];
    char* heap;
  } key_{};
  std::uint32_t key_size_ = 0;
  bool repeated_ = false;
};

static_assert(sizeof(Value) == 24);
static_assert(sizeof(Member) == 48);

// ---- Array, inline parts ----

inline Value* Array::data() { return reinterpret_cast<Value*>(h_ + 1); }
inline const Value* Array::data() const { return reinterpret_cast<const Value*>(h_ + 1); }
inline Array::iterator Array::begin() { return data(); }
inline Array::iterator Array::end() { return data() + size(); }
inline Array::const_iterator Array::begin() const { return data(); }
inline Array::const_iterator Array::end() const { return data() + size(); }
inline Value& Array::operator[](std::size_t i) { return data()[i]; }
inline const Value& Array::operator[](std::size_t i) const { return data()[i]; }
inline Value& Array::front() { return data()[0]; }
inline const Value& Array::front() const { return data()[0]; }
inline Value& Array::back() { return data()[size() - 1]; }
inline const Value& Array::back() const { return data()[size() - 1]; }
inline void Array::push_back(Value&& v) {
  Value tmp(std::move(v));  // `v` may be one of our own elements
  new (grow_for_one()) Value(std::move(tmp));
  ++h_->size;
}
inline void Array::push_back(const Value& v) {
  Value tmp(v);
  new (grow_for_one()) Value(std::move(tmp));
  ++h_->size;
}
template <typename... Args>
Value& Array::emplace_back(Args&&... args) {
  Value tmp(std::forward<Args>(args)...);
  Value* slot = new (grow_for_one()) Value(std::move(tmp));
  ++h_->size;
  return *slot;
}

// ---- Value, inline parts ----

inline bool Value::as_bool() const {
  assert(kind_ == Kind::Bool);
  return u_.boolean;
}
inline std::string_view Value::as_string() const {
  assert(kind_ == Kind::String);
  if ((flags_ & kHeapString) != 0) return {u_.heap.data, u_.heap.size};
  return {u_.small, small_size_};
}
inline const Array& Value::as_array() const {
  assert(kind_ == Kind::Array);
  return u_.array;
}
inline Array& Value::as_array() {
  assert(kind_ == Kind::Array);
  flags_ = 0;
  return u_.array;
}
inline const Object& Value::as_object() const {
  assert(kind_ == Kind::Object);
  return u_.object;
}
inline Object& Value::as_object() {
  assert(kind_ == Kind::Object);
  flags_ = 0;
  return u_.object;
}

inline std::optional<std::uint64_t> Value::as_u64() const {
  if (kind_ != Kind::Integer || ((flags_ & kNegative) != 0 && u_.uint != 0)) return std::nullopt;
  return u_.uint;
}

inline std::optional<std::int64_t> Value::as_i64() const {
  if (kind_ != Kind::Integer) return std::nullopt;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const std::uint64_t m = u_.uint;
  if ((flags_ & kNegative) != 0) {
    if (m > kMax + 1) return std::nullopt;
    return m == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(m);
  }
  if (m > kMax) return std::nullopt;
  return static_cast<std::int64_t>(m);
}

inline std::optional<double> Value::as_f64() const {
  if (kind_ == Kind::Float) return u_.real;
  if (kind_ == Kind::Integer) {
    const double m = static_cast<double>(u_.uint);
    return (flags_ & kNegative) != 0 ? -m : m;
  }
  return std::nullopt;
}

// ---- Object, inline parts ----

inline Member* Object::data() { return reinterpret_cast<Member*>(h_ + 1); }
inline const Member* Object::data() const { return reinterpret_cast<const Member*>(h_ + 1); }
inline Object::iterator Object::begin() { return data(); }
inline Object::iterator Object::end() { return data() + size(); }
inline Object::const_iterator Object::begin() const { return data(); }
inline Object::const_iterator Object::end() const { return data() + size(); }

}  // namespace velmora::core::json
