// Slabs for the nodes a large parse makes: a parsed manifest is thousands of
// small nodes made at once, and malloc adds a header and a rounding to each
// (64 bytes for a node and its control block, 56 bytes). Here a reader's
// nodes lie one after the other in slabs of kSlabBytes mapped for them
// alone, aligned to their size, so that a node's slab is found from its
// address and a node costs its own size.
//
// A slab counts the nodes in it still alive (while an arena fills it, a
// count of its own stands in, so that a node made costs no atomic step); it
// is given up once the arena has let it go and that count falls to zero, on
// whichever thread lets the last node go: unmapped, or, in a process that
// parses large texts again and again, kept for the next one (up to 64 MiB of
// slabs, their pages left for the system to take back when it needs them). A slot is never used twice, so a
// slab that keeps one live node (a value taken into another tree, say)
// keeps the pages its parse touched; the reader uses slabs only for texts
// large enough to fill most of one. Under AddressSanitizer a freed node's
// bytes, and the part of a slab not handed out yet, are poisoned, and the
// leak checker reads the slabs for the pointers the nodes hold.
#pragma once

#include <cstddef>
#include <new>

namespace engine::json::detail {

class SlabArena {
 public:
  static constexpr std::size_t kSlabBytes = 256 * 1024;
  static constexpr std::size_t kAlign = 8;

  SlabArena() = default;
  SlabArena(const SlabArena&) = delete;
  SlabArena& operator=(const SlabArena&) = delete;
  ~SlabArena();  // lets the open slab go

  // `bytes` (at most a slab less its header), aligned to kAlign.
  void* Allocate(std::size_t bytes);
  // Frees what Allocate gave, of that size, from any arena and on any thread.
  static void Free(void* object, std::size_t bytes) noexcept;

  // The arena SlabAllocator takes from on this thread: the innermost Scope's.
  static SlabArena* Current() noexcept;
  class Scope {
   public:
    explicit Scope(SlabArena& arena) noexcept;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    SlabArena* outer_;
  };

 private:
  struct Slab;
  static Slab* MapSlab();
  static void Unmap(Slab* slab) noexcept;
  void Close() noexcept;  // lets the open slab go

  Slab* open_ = nullptr;
  std::size_t used_ = 0;  // bytes of the open slab handed out, its header included
  std::size_t made_ = 0;  // objects made in it
};

// A stateless allocator for std::allocate_shared: it takes from the current
// arena, so that the control block holds no state and a node costs only its
// own bytes. Only for single objects made inside a Scope.
template <class T>
struct SlabAllocator {
  using value_type = T;
  static_assert(alignof(T) <= SlabArena::kAlign);

  SlabAllocator() noexcept = default;
  template <class U>
  SlabAllocator(const SlabAllocator<U>&) noexcept {}  // NOLINT: implicit, as allocators rebind

  T* allocate(std::size_t n) {
    SlabArena* arena = SlabArena::Current();
    if (n != 1 || !arena) throw std::bad_alloc();
    return static_cast<T*>(arena->Allocate(sizeof(T)));
  }
  void deallocate(T* object, std::size_t) noexcept { SlabArena::Free(object, sizeof(T)); }

  template <class U>
  friend bool operator==(const SlabAllocator&, const SlabAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace engine::json::detail
