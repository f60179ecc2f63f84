#include "HeapBlocks.h"

#include <cstdlib>  // defines __GLIBC__ where it is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmon::app {

void keepLargeBlocksApart() {
#if defined(__GLIBC__)
    // Setting it at all stops malloc from moving it; 128 KiB is its default.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace velmon::app
