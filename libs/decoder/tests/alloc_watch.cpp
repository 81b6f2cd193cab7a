// Replaces the global allocation functions of the test program so that a test
// can see the largest single request made while it watches.

#include <atomic>
#include <cstdlib>
#include <new>

#include "fixtures.hpp"

namespace {

std::atomic<int> g_watchers{0};
std::atomic<std::size_t> g_largest{0};

void note(std::size_t size) {
  if (g_watchers.load(std::memory_order_relaxed) == 0) return;
  std::size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

void* allocate(std::size_t size) {
  note(size);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace fixtures {

AllocationWatch::AllocationWatch() {
  g_largest.store(0);
  g_watchers.fetch_add(1);
}
AllocationWatch::~AllocationWatch() { g_watchers.fetch_sub(1); }
std::size_t AllocationWatch::largest() const { return g_largest.load(); }

}  // namespace fixtures
