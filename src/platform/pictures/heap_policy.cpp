#include "platform/pictures/native/heap_policy.h"

#include <malloc.h>

namespace forms {

void KeepHeapForPictures() {
  // Small pictures and thumbnails (a few megabytes) come from the heap;
  // larger ones get pages of their own. By default the allocator moves its
  // threshold for that as blocks are freed, and hands the top of a thread's
  // heap back to the system as soon as twice the last freed block lies free
  // there. A page of thumbnails, freed while the next page is read, was
  // handed back that way, so that every thumbnail read after it faulted in
  // and cleared fresh pages: ten read side by side took twice as long as
  // ten one after another on two CPUs. Fixed thresholds keep what the heaps
  // have for the next pictures; what lies free at the top of a heap beyond
  // 16 MB still goes back.
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 16 << 20);
}

}  // namespace forms
