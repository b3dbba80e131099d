#include "common/process_memory.h"

#include <malloc.h>

namespace korvala {

void ReturnLargeBuffersWhenFreed() {
    // The C library's own starting value; setting it at all keeps it from moving.
    constexpr int kLargeBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBytes);
}

} // namespace korvala
