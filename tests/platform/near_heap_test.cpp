/*
 * Checks a first-fit heap handing out 16-bit offsets, 0 meaning no memory; near_heap_init starts
 * it afresh, so both tests call it first.
 */
#include "platform/near_heap.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NearHeap, FirstFitLowestAddressAndJoin) {
    near_heap_init(4000);
    uint16_t a = near_alloc(100), b = near_alloc(100), c = near_alloc(100);
    ASSERT_NE(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(near_free(b), 0);
    EXPECT_EQ(near_alloc(50), b); // the freed hole is reused first
    EXPECT_EQ(near_free(b), 0);
    EXPECT_EQ(near_free(b), -1); // double free is refused
    EXPECT_EQ(near_free(uint16_t(a + 2)), -1);
    EXPECT_EQ(near_free(a), 0);
    EXPECT_EQ(near_free(c), 0);
    // One joined block again, less 4 bytes of overhead.
    EXPECT_EQ(near_largest(), 4000 - 4);
}

TEST(NearHeap, ExhaustionGivesZero) {
    near_heap_init(1000);
    // Of 1000 bytes 996 can be given out, so 997 fails.
    EXPECT_EQ(near_alloc(997), 0);
    uint16_t p = near_alloc(996);
    EXPECT_NE(p, 0);
    EXPECT_EQ(near_alloc(1), 0);
    near_heap_init();
    EXPECT_GE(near_largest(), 65000);
}
