// A large block freed and taken again stays out of the heap: the history
// file's buffer, written every five minutes, does not stay resident.
#include "HeapBlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
TEST(HeapBlocks, ALargeBlockTakenAgainIsMappedApartAndGivenBack) {
    velmon::app::keepLargeBlocksApart();
    constexpr std::size_t kFileBuffer = 2600 * 1024;
    for (int round = 0; round < 3; ++round) {
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        auto* block = static_cast<char*>(std::malloc(kFileBuffer));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kFileBuffer);
        // The block is used, so the compiler keeps the malloc and the free.
        asm volatile("" : : "r"(block) : "memory");
        // Without the fixed threshold, the second round's block is carved from the heap.
        EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kFileBuffer) << "round " << round;
        std::free(block);
        EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "round " << round;
    }
}
#endif

}  // namespace
