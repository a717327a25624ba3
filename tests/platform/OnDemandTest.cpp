/*
 * Tests function tables loaded from shared libraries at run time, and a loop spread over workers.
 * The tables cover a library that has everything asked of it, one that does not exist, and one
 * that lacks a single function.
 */
#include "platform/OnDemandLibrary.h"
#include "platform/ParallelFor.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <vector>

namespace {

#define TEST_ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
TALLYO_ON_DEMAND_LIBRARY(TestZlib, "libz.so.1", TEST_ZLIB_FUNCTIONS)

#define TEST_MISSING_FUNCTIONS(X) X(zlibVersion)
TALLYO_ON_DEMAND_LIBRARY(TestMissing, "libtallyo-no-such-library.so.7", TEST_MISSING_FUNCTIONS)

int notInZlib() {
    return 0;
}
#define TEST_PARTLY_FUNCTIONS(X) X(zlibVersion) X(notInZlib)
TALLYO_ON_DEMAND_LIBRARY(TestPartly, "libz.so.1", TEST_PARTLY_FUNCTIONS)

TEST(OnDemandLibrary, ResolvesEveryFunctionOrSaysItIsIncomplete) {
    const TestZlib& zlib = TestZlib::get();
    ASSERT_TRUE(zlib.complete);
    EXPECT_EQ(zlib.zlibVersion()[0], '1');
    // The array also holds a closing NUL, so the length passed is 9. The expected value is the
    // standard CRC-32 check value for these digits.
    const unsigned char bytes[] = "123456789";
    EXPECT_EQ(zlib.crc32(0, bytes, 9), 0xCBF43926UL);
    // The same table every time.
    EXPECT_EQ(&TestZlib::get(), &zlib);

    EXPECT_FALSE(TestMissing::get().complete);
    EXPECT_EQ(TestMissing::get().zlibVersion, nullptr);
    // A library without one of the functions is incomplete, whatever it has.
    EXPECT_FALSE(TestPartly::get().complete);
    // Functions that were found stay set in an incomplete table, so one non-null pointer does not
    // prove that the rest are there.
    EXPECT_NE(TestPartly::get().zlibVersion, nullptr);
    EXPECT_EQ(TestPartly::get().notInZlib, nullptr);
}

TEST(ParallelFor, VisitsEveryIndexOnce) {
    // The pairs cover no items, fewer items than workers, a worker count of 0, a single worker,
    // and 17 items that 3 workers cannot share evenly.
    for (const auto& [count, workers] : std::vector<std::pair<qsizetype, int>>{
             {0, 4}, {1, 4}, {3, 8}, {1000, 0}, {1000, 1}, {17, 3}}) {
        // Counters rather than flags, so a second visit shows as 2; atomic because several workers
        // may write at once.
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        parallelFor(count, [&](qsizetype i) { seen[size_t(i)].fetch_add(1); }, workers);
        for (qsizetype i = 0; i < count; ++i)
            ASSERT_EQ(seen[size_t(i)].load(), 1) << "index " << i << " of " << count << ", " << workers << " workers";
    }
}

} // namespace
