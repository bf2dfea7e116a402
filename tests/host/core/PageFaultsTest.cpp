#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "host/core/PageFaults.h"

// Residency is read through the POSIX calls alone.
#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPages = 64;

std::size_t ResidentPages(unsigned char* block) {
    unsigned char resident[kPages];
    EXPECT_EQ(mincore(block, kPages * 4096, resident), 0);
    std::size_t count = 0;
    for (const unsigned char page : resident) count += page & 1;
    return count;
}

// A fresh block's pages are faulted in before anything touches them, the written bytes of a
// part already touched stay as they were, and only whole pages within the range are taken.
TEST(PageFaultsTest, FaultsInTheWholePagesOfARangeAndKeepsWhatTheyHold) {
    ASSERT_EQ(sysconf(_SC_PAGESIZE), 4096);
    auto* block = static_cast<unsigned char*>(
        mmap(nullptr, kPages * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 0x5A, 4096);
    ASSERT_EQ(ResidentPages(block), 1u);

    // From the middle of the first page to one byte short of the last page's end.
    host::FaultInPages(block + 100, kPages * 4096 - 101);
#if defined(MADV_POPULATE_WRITE)
    EXPECT_EQ(ResidentPages(block), kPages - 1);
#endif
    for (std::size_t i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0x5A) << i;
    for (std::size_t i = 4096; i < kPages * 4096; ++i) ASSERT_EQ(block[i], 0) << i;
    munmap(block, kPages * 4096);
}

}  // namespace
#endif
