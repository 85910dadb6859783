// The large parse's slabs (see NodeSlabs.h).
#include "platform/json/NodeSlabs.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::json::detail {

// While an arena fills a slab, its count starts from kOpen and the nodes let
// go meanwhile take from it; closing swaps kOpen for the number made.
struct SlabArena::Slab {
  static constexpr std::size_t kOpen = std::size_t{1} << 62;
  std::atomic<std::size_t> live{kOpen};
};

namespace {

thread_local SlabArena* current = nullptr;

// Slabs whose nodes are all gone, kept for the next large parse: fresh pages
// cost a fault each, which malloc avoids by reusing what was freed. Only a
// process that has begun a second large parse keeps them (one that reads a
// single manifest gives its slabs back when the tree goes); their pages are
// given back to the system lazily (it may take them when short of memory),
// and past kKept slabs a slab is unmapped.
class KeptSlabs {
 public:
  static KeptSlabs& Get() {
    static KeptSlabs* kept = new KeptSlabs;  // never destroyed: nodes may go after static destruction
    return *kept;
  }
  void ParseBegun() { parses_.fetch_add(1, std::memory_order_relaxed); }
  void* Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_ > 0 ? slabs_[--count_] : nullptr;
  }
  bool Keep(void* slab) {
    if (parses_.load(std::memory_order_relaxed) < 2) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == kKept) return false;
    madvise(slab, SlabArena::kSlabBytes, MADV_FREE);
    slabs_[count_++] = slab;
    return true;
  }

 private:
  static constexpr std::size_t kKept = 256;  // 64 MiB: two trees of a manifest of 100,000 entries
  std::atomic<int> parses_{0};  // arenas that have made a slab
  std::mutex mutex_;
  std::array<void*, kKept> slabs_{};
  std::size_t count_ = 0;
};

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
  if (open_) Close();
}

void SlabArena::Close() noexcept {
  const std::size_t take = Slab::kOpen - made_;
  if (open_->live.fetch_sub(take, std::memory_order_acq_rel) == take) Unmap(open_);
  open_ = nullptr;
  made_ = 0;
}

// A kept slab, or a new one: twice the size mapped and the aligned slab inside
// it kept. Pages are only reserved: what the parse never touches costs nothing.
SlabArena::Slab* SlabArena::MapSlab() {
  if (void* kept = KeptSlabs::Get().Take()) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_register_root_region(kept, kSlabBytes);
#endif
    return new (kept) Slab;
  }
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
    if (!open_) KeptSlabs::Get().ParseBegun();  // this arena's first slab
    Slab* slab = MapSlab();
    if (open_) Close();
    open_ = slab;
    used_ = sizeof(Slab);
    Poison(reinterpret_cast<char*>(slab) + used_, kSlabBytes - used_);
  }
  char* object = reinterpret_cast<char*>(open_) + used_;
  used_ += size;
  ++made_;
  Unpoison(object, size);
  return object;
}

void SlabArena::Free(void* object, std::size_t bytes) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(object);
  Poison(object, Rounded(bytes));
  Slab* slab = reinterpret_cast<Slab*>(address & ~(std::uintptr_t{kSlabBytes} - 1));
  if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1) Unmap(slab);
}

void SlabArena::Unmap(Slab* slab) noexcept {
  slab->~Slab();
  Unpoison(slab, kSlabBytes);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(slab, kSlabBytes);
#endif
  if (!KeptSlabs::Get().Keep(slab)) munmap(slab, kSlabBytes);
}

SlabArena* SlabArena::Current() noexcept { return current; }

SlabArena::Scope::Scope(SlabArena& arena) noexcept : outer_(current) { current = &arena; }

SlabArena::Scope::~Scope() { current = outer_; }

}  // namespace engine::json::detail
