// POSIX side of memory.h: transparent huge pages on Linux, nothing elsewhere.
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void AdviseWholeUse(void* block, size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLargePage = 2u << 20;
  if (block == nullptr || size < kLargePage) return;
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The rounding masks below hold only for a power-of-two page size.
  if (page == 0 || (page & (page - 1)) != 0) return;
  // madvise takes whole pages, so the range shrinks inward: 4096-byte pages, block 0x1010 and size
  // 0x200000 give start 0x2000 and end 0x201000.
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}
