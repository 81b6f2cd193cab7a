#include "velmora/core/json_value.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace velmora::core::json {

namespace detail {

void* allocate(std::size_t bytes) {
  void* p = std::malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* reallocate(void* p, std::size_t bytes) {
  void* q = std::realloc(p, bytes);
  if (q == nullptr) throw std::bad_alloc();
  return q;
}

void deallocate(void* p) noexcept { std::free(p); }

// The count starts with a bias that the arena swaps for the number of blocks
// it handed out when it moves on, so blocks freed while the chunk is still
// being filled never bring the count to zero.
struct Chunk {
  std::atomic<std::uint64_t> live;
};

namespace {
constexpr std::uint64_t kFillingBias = std::uint64_t{1} << 62;
constexpr std::size_t kChunkBytes = BlockArena::kChunkBytes;
constexpr std::size_t kChunkHead = (sizeof(Chunk) + 15) / 16 * 16;

// Each thread keeps the last chunk it freed for the next arena it fills, so a
// stream of small documents costs no allocation of a whole chunk (an mmap and
// munmap of fresh pages) per parse. Both are trivially destructible, so they
// stay usable while the thread's other thread-locals are destroyed.
thread_local Chunk* spare_chunk = nullptr;
thread_local bool spare_closed = false;

struct SpareChunkOwner {
  ~SpareChunkOwner() {
    spare_closed = true;
    if (spare_chunk != nullptr) deallocate(std::exchange(spare_chunk, nullptr));
  }
};

void free_chunk(Chunk* chunk) noexcept {
  chunk->~Chunk();
  if (spare_chunk == nullptr && !spare_closed) {
    // Registers the owner that frees the spare when the thread ends.
    thread_local SpareChunkOwner owner;
    spare_chunk = chunk;
    return;
  }
  deallocate(chunk);
}

char* take_chunk_memory() {
  if (spare_chunk != nullptr) return reinterpret_cast<char*>(std::exchange(spare_chunk, nullptr));
  // Aligned to its size, so a block finds its chunk from its address.
  char* raw = static_cast<char*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
  if (raw == nullptr) throw std::bad_alloc();
  return raw;
}

}  // namespace

void release_block(BlockHeader* h) noexcept {
  ReleaseBatch batch;
  batch.release(h);
}

void ReleaseBatch::release(BlockHeader* h) noexcept {
  if (h->capacity == 0) return;
  if (h->chunk == nullptr) {
    deallocate(h);
  } else {
    release_from(h->chunk);
  }
}

void ReleaseBatch::flush() noexcept {
  if (count_ != 0 && chunk_->live.fetch_sub(count_, std::memory_order_acq_rel) == count_) free_chunk(chunk_);
  count_ = 0;
}

Chunk* chunk_of(const BlockHeader* h) noexcept {
  return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(h) & ~std::uintptr_t{kChunkBytes - 1});
}

BlockHeader* BlockArena::allocate_slow(std::size_t capacity, std::size_t element_size) {
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const std::size_t bytes = sizeof(BlockHeader) + capacity * element_size;
  BlockHeader* h = nullptr;
  if (bytes > kLargestBlock) {
    h = static_cast<BlockHeader*>(detail::allocate(bytes));
    h->chunk = nullptr;
  } else {
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
      char* raw = take_chunk_memory();
      retire();
      chunk_ = new (raw) Chunk{kFillingBias};
      next_ = raw + kChunkHead;
      end_ = raw + kChunkBytes;
      handed_out_ = 0;
    }
    h = reinterpret_cast<BlockHeader*>(next_);
    next_ += bytes;
    ++handed_out_;
    h->chunk = chunk_;
  }
  h->size = 0;
  h->capacity = static_cast<std::uint32_t>(capacity);
  return h;
}

void BlockArena::retire() noexcept {
  if (chunk_ == nullptr) return;
  const std::uint64_t unused = kFillingBias - handed_out_;
  if (chunk_->live.fetch_sub(unused, std::memory_order_acq_rel) == unused) free_chunk(chunk_);
  chunk_ = nullptr;
  next_ = end_ = nullptr;
}

}  // namespace detail

namespace {

// Byte order with bytes taken as unsigned, a prefix first.
bool key_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return c != 0 ? c < 0 : a.size() < b.size();
}

template <typename T>
T* elements(detail::BlockHeader* h) {
  return reinterpret_cast<T*>(h + 1);
}

// A block with room for `capacity` elements, holding none yet.
template <typename T>
detail::BlockHeader* new_block(std::size_t capacity) {
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* h = static_cast<detail::BlockHeader*>(detail::allocate(sizeof(detail::BlockHeader) + capacity * sizeof(T)));
  h->size = 0;
  h->capacity = static_cast<std::uint32_t>(capacity);
  h->chunk = nullptr;
  return h;
}

// `h` resized to `capacity`; the elements move as bytes.
template <typename T>
detail::BlockHeader* resize_block(detail::BlockHeader* h, std::size_t capacity) {
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const std::uint32_t size = h->size;
  if (h->capacity != 0 && h->chunk == nullptr) {
    auto* n =
        static_cast<detail::BlockHeader*>(detail::reallocate(h, sizeof(detail::BlockHeader) + capacity * sizeof(T)));
    n->capacity = static_cast<std::uint32_t>(capacity);
    return n;
  }
  // The empty block and arena blocks cannot be reallocated.
  detail::BlockHeader* n = new_block<T>(capacity);
  detail::relocate(elements<T>(n), elements<T>(h), size);
  n->size = size;
  if (h->capacity != 0) detail::release_block(h);
  return n;
}

template <typename T>
std::size_t grown_capacity(const detail::BlockHeader* h) {
  const std::size_t cap = h->capacity;
  return cap < 4 ? 4 : cap * 2;
}

// A copy of the block `h`, each element copied.
template <typename T>
detail::BlockHeader* copy_block(const detail::BlockHeader* h) {
  if (h->size == 0) return &detail::empty_block;
  detail::BlockHeader* n = new_block<T>(h->size);
  const T* src = reinterpret_cast<const T*>(h + 1);
  T* dst = elements<T>(n);
  try {
    for (std::uint32_t i = 0; i < h->size; ++i) {
      new (dst + i) T(src[i]);
      ++n->size;
    }
  } catch (...) {
    for (std::uint32_t i = 0; i < n->size; ++i) dst[i].~T();
    detail::release_block(n);
    throw;
  }
  return n;
}

}  // namespace

// ---- Array ----

Array::Array(std::initializer_list<Value> values) {
  if (values.size() == 0) return;
  reserve(values.size());
  for (const Value& v : values) push_back(v);
}

Array::Array(const Array& other) : h_(copy_block<Value>(other.h_)) {}

Array& Array::operator=(const Array& other) {
  if (this != &other) adopt(copy_block<Value>(other.h_));
  return *this;
}

Array& Array::operator=(Array&& other) noexcept {
  if (this != &other) adopt(std::exchange(other.h_, &detail::empty_block));
  return *this;
}

void Array::adopt(detail::BlockHeader* h) noexcept {
  detail::ReleaseBatch batch;
  release_into(batch);
  h_ = h;
}

void Array::release() noexcept { adopt(&detail::empty_block); }

void Array::release_into(detail::ReleaseBatch& batch) noexcept {
  detail::BlockHeader* h = std::exchange(h_, &detail::empty_block);
  Value* e = elements<Value>(h);
  for (std::uint32_t i = 0, n = h->size; i < n; ++i) e[i].prefetch_for_release();
  for (std::uint32_t i = 0, n = h->size; i < n; ++i) {
    if (e[i].owns_heap()) e[i].destroy_into(batch);
  }
  batch.release(h);
}

void Array::reserve(std::size_t n) {
  if (n > capacity()) h_ = resize_block<Value>(h_, n);
}

Value* Array::grow_for_one() {
  if (h_->size == h_->capacity) h_ = resize_block<Value>(h_, grown_capacity<Value>(h_));
  return elements<Value>(h_) + h_->size;
}

void Array::pop_back() {
  assert(!empty());
  --h_->size;
  elements<Value>(h_)[h_->size].~Value();
}

void Array::clear() {
  if (h_->size == 0) return;
  Value* e = elements<Value>(h_);
  for (std::uint32_t i = 0; i < h_->size; ++i) e[i].~Value();
  h_->size = 0;
}

Array::iterator Array::erase(const_iterator pos) {
  const auto i = static_cast<std::size_t>(pos - data());
  Value* e = data();
  e[i].~Value();
  detail::relocate(e + i, e + i + 1, size() - i - 1);
  --h_->size;
  return e + i;
}

bool operator==(const Array& a, const Array& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// ---- Member ----

Member::Member(std::string_view key, Value value) : value_(std::move(value)) { set_key(key); }

Member::Member(const Member& other) : value_(other.value_), repeated_(other.repeated_) { set_key(other.key()); }

Member& Member::operator=(const Member& other) {
  if (this != &other) {
    Member copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Member& Member::operator=(Member&& other) noexcept {
  if (this != &other) {
    // Swap bytes with the taken member, which then frees what we held.
    Member taken(std::move(other));
    alignas(Member) unsigned char held[sizeof(Member)];
    std::memcpy(held, static_cast<const void*>(this), sizeof(Member));
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&taken), sizeof(Member));
    std::memcpy(static_cast<void*>(&taken), held, sizeof(Member));
  }
  return *this;
}

void Member::set_key(std::string_view key) {
  if (key.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (key.size() <= kInlineKey) {
    std::memset(key_.small, 0, kInlineKey);
    if (!key.empty()) std::memcpy(key_.small, key.data(), key.size());
  } else {
    key_.heap = static_cast<char*>(detail::allocate(key.size()));
    std::memcpy(key_.heap, key.data(), key.size());
  }
  key_size_ = static_cast<std::uint32_t>(key.size());
}

// ---- Object ----

Object::Object(const Object& other) : h_(copy_block<Member>(other.h_)) {}

Object& Object::operator=(const Object& other) {
  if (this != &other) adopt(copy_block<Member>(other.h_));
  return *this;
}

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) adopt(std::exchange(other.h_, &detail::empty_block));
  return *this;
}

void Object::adopt(detail::BlockHeader* h) noexcept {
  detail::ReleaseBatch batch;
  release_into(batch);
  h_ = h;
}

void Object::release() noexcept { adopt(&detail::empty_block); }

void Object::release_into(detail::ReleaseBatch& batch) noexcept {
  detail::BlockHeader* h = std::exchange(h_, &detail::empty_block);
  Member* m = elements<Member>(h);
  for (std::uint32_t i = 0, n = h->size; i < n; ++i) m[i].value_.prefetch_for_release();
  for (std::uint32_t i = 0, n = h->size; i < n; ++i) {
    if (m[i].key_size_ > Member::kInlineKey) detail::deallocate(m[i].key_.heap);
    if (m[i].value_.owns_heap()) m[i].value_.destroy_into(batch);
  }
  batch.release(h);
}

void Object::reserve(std::size_t n) {
  if (n > h_->capacity) h_ = resize_block<Member>(h_, n);
}

std::size_t Object::lower_bound(std::string_view key) const {
  const Member* first = data();
  auto it = std::lower_bound(first, first + size(), key,
                             [](const Member& m, std::string_view k) { return key_less(m.key(), k); });
  return static_cast<std::size_t>(it - first);
}

const Value* Object::find(std::string_view key) const {
  const std::size_t i = lower_bound(key);
  if (i < size() && data()[i].key() == key) return &data()[i].value_;
  return nullptr;
}

Value* Object::find(std::string_view key) { return const_cast<Value*>(static_cast<const Object&>(*this).find(key)); }

bool Object::is_repeated(std::string_view key) const {
  const std::size_t i = lower_bound(key);
  return i < size() && data()[i].key() == key && data()[i].repeated_;
}

void Object::prefetch_members() const noexcept {
  for (const Member& m : *this) {
    if (m.value_.kind_ >= Kind::Array) __builtin_prefetch(m.value_.block());
  }
}

bool Object::has_repeated_keys() const {
  return std::any_of(begin(), end(), [](const Member& m) { return m.repeated_; });
}

Value& Object::insert_at(std::size_t i, std::string_view key, Value&& value) {
  Member m(key, std::move(value));
  if (h_->size == h_->capacity) h_ = resize_block<Member>(h_, grown_capacity<Member>(h_));
  Member* e = data();
  detail::relocate(e + i + 1, e + i, h_->size - i);
  Member* slot = new (static_cast<void*>(e + i)) Member();
  slot->take(m);
  ++h_->size;
  return slot->value_;
}

Value& Object::insert_or_assign(std::string_view key, Value value) {
  const std::size_t i = lower_bound(key);
  if (i < size() && data()[i].key() == key) {
    data()[i].value_ = std::move(value);
    return data()[i].value_;
  }
  return insert_at(i, key, std::move(value));
}

Value& Object::operator[](std::string_view key) {
  const std::size_t i = lower_bound(key);
  if (i < size() && data()[i].key() == key) return data()[i].value_;
  return insert_at(i, key, Value());
}

std::optional<Value> Object::remove(std::string_view key) {
  const std::size_t i = lower_bound(key);
  if (i >= size() || data()[i].key() != key) return std::nullopt;
  Member* e = data();
  std::optional<Value> v(std::move(e[i].value_));
  e[i].~Member();
  detail::relocate(e + i, e + i + 1, h_->size - i - 1);
  --h_->size;
  return v;
}

bool operator==(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  const Member* x = a.data();
  const Member* y = b.data();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(x[i] == y[i])) return false;
  }
  return true;
}

// ---- Value ----

Value Value::integer(bool negative, std::uint64_t magnitude) {
  Value v;
  v.kind_ = Kind::Integer;
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
  v.flags_ = negative && magnitude != 0 ? kNegative : 0;
  v.u_.uint = negative ? std::min(magnitude, kMinMagnitude) : magnitude;
  return v;
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value tmp(other);
    if (owns_heap()) destroy_owned();
    take(tmp);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // `other` may live inside this value (v = std::move(v.as_array()[0])):
    // take it out before destroying our own payload.
    Value tmp(std::move(other));
    if (owns_heap()) destroy_owned();
    take(tmp);
  }
  return *this;
}

void Value::set_string(std::string_view s) {
  kind_ = Kind::String;
  if (s.size() <= kInline) {
    small_size_ = static_cast<std::uint8_t>(s.size());
    if (!s.empty()) std::memcpy(u_.small, s.data(), s.size());
    return;
  }
  u_.heap.data = static_cast<char*>(detail::allocate(s.size()));
  std::memcpy(u_.heap.data, s.data(), s.size());
  u_.heap.size = s.size();
  flags_ = kHeapString;
}

void Value::destroy_owned() noexcept {
  detail::ReleaseBatch batch;
  destroy_into(batch);
  kind_ = Kind::Null;
  flags_ = 0;
}

// Leaves the value dead: only for values being destroyed.
void Value::destroy_into(detail::ReleaseBatch& batch) noexcept {
  constexpr std::uint8_t kPlainArena = kPlainElements | kArenaBlock;
  switch (kind_) {
    case Kind::String: detail::deallocate(u_.heap.data); break;
    case Kind::Array:
      if ((flags_ & kPlainArena) == kPlainArena) {
        batch.release_from(detail::chunk_of(u_.array.h_));
      } else {
        u_.array.release_into(batch);
      }
      break;
    case Kind::Object:
      if ((flags_ & kPlainArena) == kPlainArena) {
        batch.release_from(detail::chunk_of(u_.object.h_));
      } else {
        u_.object.release_into(batch);
      }
      break;
    case Kind::Null:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Float: break;
  }
}

void Value::copy_from(const Value& other) {
  offset_ = other.offset_;
  switch (other.kind_) {
    case Kind::String:
      if ((other.flags_ & kHeapString) != 0) {
        set_string(other.as_string());
        return;
      }
      break;
    case Kind::Array:
      new (&u_.array) Array(other.u_.array);
      kind_ = Kind::Array;
      flags_ = other.flags_ & kPlainElements;  // the copied elements are of the same kinds
      return;
    case Kind::Object:
      new (&u_.object) Object(other.u_.object);
      kind_ = Kind::Object;
      flags_ = other.flags_ & kPlainElements;
      return;
    case Kind::Null:
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Float: break;
  }
  // Scalars and inline strings are plain bytes.
  std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Value));
}

const Value* Value::find(std::string_view key) const { return kind_ == Kind::Object ? u_.object.find(key) : nullptr; }

Value* Value::find(std::string_view key) { return kind_ == Kind::Object ? as_object().find(key) : nullptr; }

bool operator==(const Value& a, const Value& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Kind::Null: return true;
    case Kind::Bool: return a.u_.boolean == b.u_.boolean;
    case Kind::Integer: return a.u_.uint == b.u_.uint && a.is_negative_integer() == b.is_negative_integer();
    case Kind::Float: return a.u_.real == b.u_.real;
    case Kind::String: return a.as_string() == b.as_string();
    case Kind::Array: return a.u_.array == b.u_.array;
    case Kind::Object: return a.u_.object == b.u_.object;
  }
  return false;
}

}  // namespace velmora::core::json
