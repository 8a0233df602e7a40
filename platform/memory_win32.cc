// Windows side of memory.h. Large pages there need a privilege that ordinary
// users lack and memory allocated for them from the start, so the hint is
// taken as read: the heap's pages are committed as they are touched.
#include "platform/memory.h"

void AdviseWholeUse(void* block, size_t size) {
  (void)block;
  (void)size;
}
