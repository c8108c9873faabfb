// Bullet allocates and frees small blocks as pairs form and part (pair
// algorithms, their child lists, manifold lists, broadphase proxies and tree
// nodes): in a battle, a few every frame. Freed blocks are kept per size
// class and handed out again, so that a steady battle allocates nothing once
// warm. Memory kept is bounded by the most Bullet ever held at once.

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define BROADSIDE_RECYCLE_BULLET 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BROADSIDE_RECYCLE_BULLET 0
#endif
#endif
#ifndef BROADSIDE_RECYCLE_BULLET
#define BROADSIDE_RECYCLE_BULLET 1  // the sanitizers see every block as Bullet left it
#endif

#if BROADSIDE_RECYCLE_BULLET
constexpr uint32_t kMagic = 0x5eb1a7e5u;
constexpr int kClasses = 8;  // 64 bytes to 8 KiB
constexpr size_t kSmallest = 64;
constexpr uint32_t kLarge = ~0u;

struct alignas(16) Header {
  uint32_t magic;
  uint32_t sizeClass;
  Header* next;  // while on a free list
};

// Per thread: Bullet worlds live on one thread each; a block freed on
// another thread joins that thread's lists.
thread_local Header* freeLists[kClasses] = {};

void* allocate(size_t size) {
  int sizeClass = 0;
  size_t capacity = kSmallest;
  while (capacity < size && sizeClass < kClasses) {
    capacity *= 2;
    ++sizeClass;
  }
  Header* h;
  if (sizeClass == kClasses) {
    h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    h->sizeClass = kLarge;
  } else if (Header* spare = freeLists[sizeClass]) {
    freeLists[sizeClass] = spare->next;
    h = spare;
  } else {
    h = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
    if (!h) return nullptr;
    h->sizeClass = static_cast<uint32_t>(sizeClass);
  }
  h->magic = kMagic;
  h->next = nullptr;
  return h + 1;
}

void release(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->magic != kMagic) {
    std::free(p);  // not one of ours: from before the switch
    return;
  }
  if (h->sizeClass == kLarge) {
    h->magic = 0;
    std::free(h);
    return;
  }
  h->next = freeLists[h->sizeClass];
  freeLists[h->sizeClass] = h;
}

// Before main, so that every Bullet object is made with these.
const bool installed = [] {
  btAlignedAllocSetCustom(allocate, release);
  return true;
}();
#endif

}  // namespace

namespace engine::detail {
bool bulletMemoryRecycled() { return BROADSIDE_RECYCLE_BULLET != 0; }
}  // namespace engine::detail
