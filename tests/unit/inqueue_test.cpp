// The 64-byte input queue: bytes come out in the order they went in, across the ring's wrap, and
// a full queue is never taken for an empty one.
#include "inqueue.hpp"

#include <gtest/gtest.h>

#include "records.hpp"

TEST(InQueue, FullQueueIsNotEmptyAndKeepsItsOrderAcrossTheWrap)
{
    in_init();
    // Move the indices off zero first, so that the ring wraps.
    for (int i = 0; i < 10; ++i) in_put(i);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(in_get(), i);
    EXPECT_FALSE(in_check());
    for (int i = 0; i < IN_QSIZE; ++i) in_put(100 + i);
    EXPECT_EQ(in_free, 0);
    EXPECT_TRUE(in_check());
    EXPECT_FALSE(in_room(1));
    for (int i = 0; i < IN_QSIZE; ++i) {
        ASSERT_TRUE(in_check());
        EXPECT_EQ(in_get(), (100 + i) & 0xFF);
    }
    EXPECT_FALSE(in_check());
    EXPECT_TRUE(in_room(IN_QSIZE));
}
