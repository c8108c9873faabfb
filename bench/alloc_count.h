#pragma once
// Heap allocations made by this benchmark program so far: malloc and its
// kin are counted (alloc_count.cpp replaces them; operator new and Bullet's
// allocator both end there), so a benchmark reads the count before and after
// the code it watches. Under the sanitizers, which own the allocator, nothing
// is counted.

#include <cstdint>

namespace bench {
bool countingAllocations();
uint64_t heapAllocations();
}  // namespace bench
