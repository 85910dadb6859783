// The large parse's slabs (see NodeSlabs.h).
#include "platform/json/NodeSlabs.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::json::detail {

struct SlabArena::Slab {
  std::atomic<std::size_t> live{1};  // nodes alive in it, plus one while an arena fills it
};

namespace {

thread_local SlabArena* current = nullptr;

constexpr std::size_t Rounded(std::size_t bytes) {
  return (bytes + SlabArena::kAlign - 1) & ~(SlabArena::kAlign - 1);
}

void Poison([[maybe_unused]] void* bytes, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(bytes, size);
#endif
}

void Unpoison([[maybe_unused]] void* bytes, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#endif
}

}  // namespace

SlabArena::~SlabArena() {
  if (open_) Drop(open_);
}

// Maps twice the size and keeps the aligned slab inside it. Pages are only
// reserved: what the parse never touches costs nothing.
SlabArena::Slab* SlabArena::MapSlab() {
  void* mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(std::uintptr_t{kSlabBytes} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + 2 * kSlabBytes;
  if (end > aligned + kSlabBytes) munmap(reinterpret_cast<void*>(aligned + kSlabBytes), end - aligned - kSlabBytes);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_register_root_region(block, kSlabBytes);
#endif
  return new (block) Slab;
}

void* SlabArena::Allocate(std::size_t bytes) {
  static_assert(sizeof(Slab) % kAlign == 0 && kSlabBytes % kAlign == 0);
  const std::size_t size = Rounded(bytes);
  if (size > kSlabBytes - sizeof(Slab)) throw std::bad_alloc();
  if (!open_ || used_ + size > kSlabBytes) {
    Slab* slab = MapSlab();
    if (open_) Drop(open_);
    open_ = slab;
    used_ = sizeof(Slab);
    Poison(reinterpret_cast<char*>(slab) + used_, kSlabBytes - used_);
  }
  char* object = reinterpret_cast<char*>(open_) + used_;
  used_ += size;
  open_->live.fetch_add(1, std::memory_order_relaxed);
  Unpoison(object, size);
  return object;
}

void SlabArena::Free(void* object, std::size_t bytes) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(object);
  Poison(object, Rounded(bytes));
  Drop(reinterpret_cast<Slab*>(address & ~(std::uintptr_t{kSlabBytes} - 1)));
}

void SlabArena::Drop(Slab* slab) noexcept {
  if (slab->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  slab->~Slab();
  Unpoison(slab, kSlabBytes);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(slab, kSlabBytes);
#endif
  munmap(slab, kSlabBytes);
}

SlabArena* SlabArena::Current() noexcept { return current; }

SlabArena::Scope::Scope(SlabArena& arena) noexcept : outer_(current) { current = &arena; }

SlabArena::Scope::~Scope() { current = outer_; }

}  // namespace engine::json::detail
