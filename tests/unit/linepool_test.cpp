// Line storage: blocks carved from arenas keep their bytes whatever order they are released in,
// never overlap, reuse released space, and an arena goes back to the system once its last block
// does; big blocks bypass the arenas for runs of their own; every block has a 32-bit name in the
// lines' range. A guarded pool reuses nothing and, under the address sanitizer, still has running
// off a line reported. Lines stored through it keep their text as they grow past the size carved
// from arenas and shrink back, and a full range fails like memory running out.
#include "linepool.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "shell.hpp"

namespace {

struct Block
{
    char* data;
    std::size_t bytes;
    unsigned char seed;  // the pattern written into it
};

void fill(const Block& b)
{
    for (std::size_t i = 0; i < b.bytes; ++i)
        b.data[i] = static_cast<char>(static_cast<unsigned char>(b.seed + i * 7));
}

// The block still holds the pattern written into it.
bool intact(const Block& b)
{
    for (std::size_t i = 0; i < b.bytes; ++i)
        if (b.data[i] != static_cast<char>(static_cast<unsigned char>(b.seed + i * 7)))
            return false;
    return true;
}

Block take(LinePool& pool, std::size_t bytes, unsigned char seed)
{
    Block b{static_cast<char*>(pool.allocate(bytes)), bytes, seed};
    EXPECT_NE(b.data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % LinePool::grain, 0u) << "bytes " << bytes;
    fill(b);
    return b;
}

void check_apart(std::vector<Block> blocks)
{
    std::sort(blocks.begin(), blocks.end(),
              [](const Block& a, const Block& b) { return a.data < b.data; });
    for (std::size_t i = 1; i < blocks.size(); ++i)
        ASSERT_LE(blocks[i - 1].data + blocks[i - 1].bytes, blocks[i].data)
            << "blocks of " << blocks[i - 1].bytes << " and " << blocks[i].bytes << " overlap";
}

// Sizes like those of lines: mostly short, some empty, a few carved at one of the sizes of their
// doubling, fewer past what arenas carve.
std::size_t line_like_size(std::mt19937& gen)
{
    std::uniform_int_distribution<int> pick(0, 999);
    int kind = pick(gen);
    if (kind < 50)
        return 24;  // an empty line's header
    if (kind < 970)
        return 24 + std::uniform_int_distribution<std::size_t>(1, 200)(gen);
    if (kind < 990)
        return std::uniform_int_distribution<std::size_t>(1000, LinePool::exact_carved)(gen);
    if (kind < 999)
        return std::uniform_int_distribution<std::size_t>(LinePool::exact_carved + 1,
                                                          LinePool::largest_carved)(gen);
    return std::uniform_int_distribution<std::size_t>(LinePool::largest_carved + 1,
                                                      LinePool::largest_carved + 20000)(gen);
}

TEST(LinePool, BlocksKeepTheirBytesThroughMixedAllocationAndRelease)
{
    LinePool pool;
    std::mt19937 gen(7);
    std::vector<Block> live;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 0; i < 20000; ++i)
            live.push_back(take(pool, line_like_size(gen), static_cast<unsigned char>(gen())));
        check_apart(live);
        // Release about two thirds, picked at random, checking each before it goes.
        std::shuffle(live.begin(), live.end(), gen);
        std::size_t keep = live.size() / 3;
        for (std::size_t i = keep; i < live.size(); ++i) {
            ASSERT_TRUE(intact(live[i])) << "block of " << live[i].bytes << " bytes";
            pool.release(live[i].data, live[i].bytes);
        }
        live.resize(keep);
        for (const Block& b : live) ASSERT_TRUE(intact(b)) << "block of " << b.bytes << " bytes";
    }
    for (const Block& b : live) pool.release(b.data, b.bytes);
    EXPECT_LE(pool.arena_count(), 1u);
}

TEST(LinePool, AnArenaIsFreedWithItsLastBlock)
{
    enum class Order
    {
        forward,
        backward,
        shuffled,
        interleaved,  // every other block first, then the rest
    };
    struct Case
    {
        const char* name;
        Order order;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"forward, short lines", Order::forward, 40},
        {"backward, short lines", Order::backward, 40},
        {"shuffled, mixed with empty lines", Order::shuffled, 24},
        {"interleaved, longest carved", Order::interleaved, LinePool::largest_carved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePool pool;
        std::vector<Block> blocks;
        std::size_t count = 5 * LinePool::arena_size / c.bytes;
        for (std::size_t i = 0; i < count; ++i)
            blocks.push_back(take(pool, c.bytes, static_cast<unsigned char>(i)));
        std::size_t full = pool.arena_count();
        ASSERT_GE(full, 5u);

        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        switch (c.order) {
            case Order::forward:
                break;
            case Order::backward:
                std::reverse(order.begin(), order.end());
                break;
            case Order::shuffled:
                std::shuffle(order.begin(), order.end(), std::mt19937(3));
                break;
            case Order::interleaved:
                std::stable_partition(order.begin(), order.end(),
                                      [](std::size_t i) { return i % 2 == 0; });
                break;
        }
        // Half way no arena can be empty when blocks go in alternation or at random; when they go
        // in address order, the arenas passed are already gone.
        for (std::size_t i = 0; i < count / 2; ++i) {
            const Block& b = blocks[order[i]];
            ASSERT_TRUE(intact(b));
            pool.release(b.data, b.bytes);
        }
        if (c.order == Order::forward || c.order == Order::backward)
            EXPECT_LE(pool.arena_count(), full - 2);
        else
            EXPECT_EQ(pool.arena_count(), full);
        for (std::size_t i = count / 2; i < count; ++i) {
            const Block& b = blocks[order[i]];
            ASSERT_TRUE(intact(b));
            pool.release(b.data, b.bytes);
        }
        // Only the arena being filled stays, ready for the next block.
        EXPECT_EQ(pool.arena_count(), 1u);
    }
}

TEST(LinePool, ReleasedSpaceIsReused)
{
    LinePool pool;
    std::mt19937 gen(11);
    std::vector<Block> blocks;
    std::size_t most = 0;
    // The same sizes again and again: each round fits in the space the one before released, both
    // when everything goes (the arena being filled starts again) and when a few blocks stay.
    for (int round = 0; round < 20; ++round) {
        std::mt19937 sizes(5);
        for (int i = 0; i < 30000; ++i)
            blocks.push_back(take(pool, 24 + sizes() % 120, static_cast<unsigned char>(i)));
        if (round == 0)
            most = pool.arena_count();
        EXPECT_LE(pool.arena_count(), most + 1) << "round " << round;
        std::shuffle(blocks.begin(), blocks.end(), gen);
        std::size_t keep = round % 2 == 0 ? 0 : 50;
        for (std::size_t i = keep; i < blocks.size(); ++i) {
            ASSERT_TRUE(intact(blocks[i]));
            pool.release(blocks[i].data, blocks[i].bytes);
        }
        blocks.resize(keep);
    }
    for (const Block& b : blocks) pool.release(b.data, b.bytes);
}

TEST(LinePool, BigBlocksBypassTheArenas)
{
    struct Case
    {
        std::size_t bytes;
        bool carved;
    };
    const Case cases[] = {
        {0, true},
        {1, true},
        {LinePool::largest_carved - 1, true},
        {LinePool::largest_carved, true},
        {LinePool::largest_carved + 1, false},
        {3 * LinePool::arena_size, false},  // bigger than an arena
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bytes " + std::to_string(c.bytes));
        LinePool pool;
        std::vector<Block> blocks;
        for (int i = 0; i < 3; ++i)
            blocks.push_back(take(pool, c.bytes, static_cast<unsigned char>(i)));
        check_apart(blocks);
        EXPECT_EQ(pool.arena_count(), c.carved ? 1u : 0u);
        for (const Block& b : blocks) {
            EXPECT_TRUE(intact(b));
            pool.release(b.data, b.bytes);
        }
        EXPECT_EQ(pool.arena_count(), c.carved ? 1u : 0u);
    }
}

// Blocks taken many at a time are what one call each would give: apart, aligned, each keeping
// its bytes, across arena ends, with big ones among them, from released space first, and their
// arenas freed with them.
TEST(LinePool, BlocksTakenTogetherAreLikeBlocksTakenOneByOne)
{
    LinePool pool;
    std::mt19937 gen(17);
    std::vector<Block> live;
    // Released blocks of one size wait on their free list (one kept keeps their arena from
    // starting again): a run asking for that size takes them.
    std::vector<Block> early;
    for (int i = 0; i < 100; ++i) early.push_back(take(pool, 40, static_cast<unsigned char>(i)));
    live.push_back(early.back());
    early.pop_back();
    for (const Block& b : early) pool.release(b.data, b.bytes);
    for (int round = 0; round < 1500; ++round) {
        std::size_t bytes[64];
        void* blocks[64];
        std::size_t count = round == 0 ? 64 : 1 + gen() % 64;
        for (std::size_t i = 0; i < count; ++i) bytes[i] = round == 0 ? 40 : line_like_size(gen);
        ASSERT_TRUE(pool.allocate_all(count, bytes, blocks));
        for (std::size_t i = 0; i < count; ++i) {
            Block b{static_cast<char*>(blocks[i]), bytes[i], static_cast<unsigned char>(gen())};
            ASSERT_NE(b.data, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % LinePool::grain, 0u);
            fill(b);
            live.push_back(b);
        }
        if (round == 0) {
            std::size_t reused = 0;
            for (const Block& b : live)
                for (const Block& e : early) reused += b.data == e.data;
            EXPECT_EQ(reused, count) << "released space is taken first";
            early.clear();
        }
    }
    EXPECT_GE(pool.arena_count(), 3u) << "the runs must cross arena ends";
    check_apart(live);
    std::shuffle(live.begin(), live.end(), gen);
    for (const Block& b : live) {
        ASSERT_TRUE(intact(b)) << "block of " << b.bytes << " bytes";
        pool.release(b.data, b.bytes);
    }
    EXPECT_EQ(pool.arena_count(), 1u);
}

// A block resized keeps its first bytes, within the carved sizes, across the carved limit both
// ways and among big blocks, and the space it left is given back.
TEST(LinePool, ResizedBlocksKeepTheirBytes)
{
    constexpr std::size_t carved = LinePool::largest_carved;
    struct Case
    {
        std::size_t from;
        std::size_t to;
    };
    const Case cases[] = {
        {24, 200},                               // carved, growing
        {2000, 40},                              // carved, shrinking
        {carved, carved + 1},                    // just past the limit
        {100, 3 * LinePool::arena_size},         // carved to bigger than an arena
        {carved + 1, 1 << 20},                   // big, growing
        {5 * LinePool::arena_size, carved + 8},  // big, shrinking
        {1 << 20, 100},                          // big to carved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " bytes");
        LinePool pool;
        // Neighbours on both sides, which the resize must leave alone.
        Block before = take(pool, 48, 1);
        Block block = take(pool, c.from, 2);
        Block after = take(pool, 48, 3);
        void* moved = pool.resize(block.data, c.from, c.to);
        ASSERT_NE(moved, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(moved) % LinePool::grain, 0u);
        Block kept{static_cast<char*>(moved), std::min(c.from, c.to), 2};
        EXPECT_TRUE(intact(kept));
        // All of the new size is usable.
        Block whole{static_cast<char*>(moved), c.to, 4};
        fill(whole);
        check_apart({before, whole, after});
        EXPECT_TRUE(intact(before));
        EXPECT_TRUE(intact(after));
        pool.release(whole.data, c.to);
        pool.release(before.data, before.bytes);
        pool.release(after.data, after.bytes);
        EXPECT_EQ(pool.arena_count(), 1u) << "only the arena being filled stays";
    }
}

// Every block, carved or a run of its own, in either kind of pool, lies in the lines' range and is
// named by a 32-bit name that is not 0 ("none") and leads back to it.
TEST(LinePool, EveryBlockHasANameInTheLinesRange)
{
    const std::size_t sizes[] = {0,
                                 24,
                                 LinePool::exact_carved,
                                 LinePool::exact_carved + 1,
                                 LinePool::largest_carved,
                                 LinePool::largest_carved + 1,
                                 3 * LinePool::arena_size};
    for (bool guarded : {false, true}) {
        LinePool pool(guarded);
        std::vector<Block> blocks;
        for (std::size_t bytes : sizes) {
            SCOPED_TRACE(std::string(guarded ? "guarded, " : "") + std::to_string(bytes) +
                         " bytes");
            Block b = take(pool, bytes, static_cast<unsigned char>(bytes));
            std::uint32_t name = line_region::name_of(b.data);
            EXPECT_NE(name, 0u);
            EXPECT_EQ(line_region::at(name), b.data);
            EXPECT_GE(b.data, line_region::base);
            EXPECT_LE(b.data + bytes, line_region::base + line_region::reserved);
            blocks.push_back(b);
        }
        check_apart(blocks);
        for (const Block& b : blocks) {
            EXPECT_TRUE(intact(b));
            pool.release(b.data, b.bytes);
        }
    }
    EXPECT_EQ(line_region::at(0), nullptr);
    EXPECT_EQ(line_region::name_of(nullptr), 0u);
}

// A guarded pool leaves a gap after every block, never hands out released space again, and gives
// every arena back with its last block, the one being filled too.
TEST(LinePool, AGuardedPoolNeverReusesSpace)
{
    LinePool pool(true);
    std::mt19937 gen(23);
    std::vector<Block> first;
    for (int i = 0; i < 20000; ++i)
        first.push_back(take(pool, line_like_size(gen), static_cast<unsigned char>(i)));
    std::vector<Block> padded = first;
    for (Block& b : padded) b.bytes += LinePool::guard_gap;
    check_apart(padded);

    // All but the last block go, then as many again are taken: none where one of the first was.
    Block kept = first.back();
    first.pop_back();
    for (const Block& b : first) {
        ASSERT_TRUE(intact(b));
        pool.release(b.data, b.bytes);
    }
    std::vector<Block> second;
    for (int i = 0; i < 20000; ++i)
        second.push_back(take(pool, line_like_size(gen), static_cast<unsigned char>(i)));
    std::vector<Block> all = second;
    all.push_back(kept);
    check_apart(all);
    std::sort(first.begin(), first.end(),
              [](const Block& a, const Block& b) { return a.data < b.data; });
    std::size_t reused = 0;
    for (const Block& b : second) {
        auto after = std::upper_bound(first.begin(), first.end(), b.data,
                                      [](char* at, const Block& f) { return at < f.data; });
        if (after != first.begin() && std::prev(after)->data + std::prev(after)->bytes > b.data)
            ++reused;
        if (after != first.end() && after->data < b.data + b.bytes)
            ++reused;
    }
    EXPECT_EQ(reused, 0u) << "released space handed out again";

    EXPECT_TRUE(intact(kept));
    pool.release(kept.data, kept.bytes);
    for (const Block& b : second) {
        ASSERT_TRUE(intact(b));
        pool.release(b.data, b.bytes);
    }
    EXPECT_EQ(pool.arena_count(), 0u);
}

// A big block's run is cut where it shrinks and grows in place where the range after it is free
// (a line of megabytes being read grows so, without copies); where it is not, the block moves.
TEST(LinePool, BigBlocksGrowInPlaceWhereTheyCan)
{
    constexpr std::size_t arena = LinePool::arena_size;
    LinePool pool;
    Block block = take(pool, 3 * arena, 5);
    void* grown = pool.resize(block.data, 3 * arena, 5 * arena);
    EXPECT_EQ(grown, block.data) << "the slots after it are free";
    void* cut = pool.resize(grown, 5 * arena, 2 * arena + 1);
    EXPECT_EQ(cut, block.data);
    EXPECT_TRUE(intact({static_cast<char*>(cut), 2 * arena + 1, 5}));

    // What the cut gave back is taken by another block, so the next growth has to move.
    Block neighbour = take(pool, 2 * arena, 6);
    EXPECT_EQ(neighbour.data, block.data + 3 * arena) << "the slots given back are taken next";
    void* moved = pool.resize(cut, 2 * arena + 1, 4 * arena);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, cut);
    Block kept{static_cast<char*>(moved), 2 * arena + 1, 5};
    EXPECT_TRUE(intact(kept));
    EXPECT_TRUE(intact(neighbour));
    check_apart({{static_cast<char*>(moved), 4 * arena, 0}, neighbour});
    pool.release(moved, 4 * arena);
    pool.release(neighbour.data, neighbour.bytes);
}

// Pages of an arena on small pages are taken a step at a time as blocks reach them, so that the
// last arena of a file being read holds pages for what it holds, not for the whole arena.
TEST(LinePool, AnArenasPagesAreTakenAsBlocksReachThem)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The share of pages in [from, to) of the arena at base that are in memory.
    auto resident = [page](char* base, std::size_t from, std::size_t to) {
        std::vector<unsigned char> in((to - from) / page);
        EXPECT_EQ(mincore(base + from, to - from, in.data()), 0);
        std::size_t count = 0;
        for (unsigned char c : in) count += c & 1;
        return static_cast<double>(count) / static_cast<double>(in.size());
    };
    LinePool pool;
    std::vector<Block> blocks;
    // The first arena fills up by page faults; the second is the first whose pages are taken at
    // once, and on small pages.
    while (pool.arena_count() < 2) blocks.push_back(take(pool, 100, 1));
    auto* arena = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(blocks.back().data) &
                                          ~(LinePool::arena_size - 1));
    const std::size_t quarter = LinePool::arena_size / 4;
    EXPECT_EQ(resident(arena, 0, quarter), 1.0);
    EXPECT_EQ(resident(arena, quarter, LinePool::arena_size), 0.0);
    // Blocks reaching into the second quarter take its pages, and no more.
    while (static_cast<std::size_t>(blocks.back().data - arena) < quarter + 1000)
        blocks.push_back(take(pool, 100, 2));
    EXPECT_EQ(resident(arena, 0, 2 * quarter), 1.0);
    EXPECT_EQ(resident(arena, 2 * quarter, LinePool::arena_size), 0.0);
    for (const Block& b : blocks) {
        ASSERT_TRUE(intact(b));
        pool.release(b.data, b.bytes);
    }
}

// While a big read lasts, a helper thread takes the pages of the arenas it will fill a few
// arenas ahead of the carving, never further, and what the read did not use goes back at its end.
// A small read and a guarded pool start no helper.
TEST(LinePool, AReadsArenasAreTakenAheadAndWhatItLeftGoesBack)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto resident = [page](char* base) {
        std::vector<unsigned char> in(LinePool::arena_size / page);
        EXPECT_EQ(mincore(base, LinePool::arena_size, in.data()), 0);
        std::size_t count = 0;
        for (unsigned char c : in) count += c & 1;
        return static_cast<double>(count) / static_cast<double>(in.size());
    };
    auto arena_of = [](const Block& b) {
        return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(b.data) &
                                       ~(LinePool::arena_size - 1));
    };
    for (bool guarded : {false, true}) {
        LinePool pool(guarded);
        std::vector<Block> blocks{take(pool, 100, 1)};
        pool.read_begins(3 * LinePool::arena_size);
        while (pool.arena_count() < 2) blocks.push_back(take(pool, 100, 2));
        EXPECT_EQ(pool.arenas_taken_ahead(), 0u) << "a small read";
        pool.read_done();
        pool.read_begins(20 * LinePool::arena_size);
        while (pool.arena_count() < 5) blocks.push_back(take(pool, 100, 3));
        if (guarded) {
            EXPECT_EQ(pool.arenas_taken_ahead(), 0u) << "a guarded pool";
        } else {
            // Three arenas of the read are in use; the helper goes three further and stops.
            for (int wait = 0; wait < 500 && pool.arenas_taken_ahead() < 6; ++wait) usleep(10000);
            EXPECT_EQ(pool.arenas_taken_ahead(), 6u);
            char* first = arena_of(blocks.back()) - 2 * LinePool::arena_size;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(resident(first + i * LinePool::arena_size), 1.0) << "arena " << i;
            EXPECT_EQ(resident(first + 6 * LinePool::arena_size), 0.0) << "past the window";
            pool.read_done();
            for (int i = 3; i < 20; ++i)
                EXPECT_EQ(resident(first + i * LinePool::arena_size), 0.0) << "unused arena " << i;
        }
        pool.read_done();
        // Carving goes on as before the read.
        while (pool.arena_count() < 7) blocks.push_back(take(pool, 100, 4));
        for (const Block& b : blocks) {
            ASSERT_TRUE(intact(b));
            pool.release(b.data, b.bytes);
        }
    }
}

// Arenas go on small pages while huge ones come slowly: the first timed arena is small pages, a
// huge page slower than those puts the next arenas on small pages for longer and longer, and a
// fast one brings huge pages back for good.
// Threads carving at once, each with its own carving (some with arenas set aside, some without),
// get blocks that keep their bytes and never overlap, also with the pool's own thread carving
// meanwhile; once adopted the arenas are the pool's, counted and released like its own.
TEST(LinePool, CarvingsOnOtherThreadsBecomeThePoolsOwn)
{
    for (bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "guarded" : "plain");
        LinePool pool(guarded);
        constexpr int threads = 4;
        LinePool::Carving carvings[threads];
        std::vector<Block> carved[threads];
        for (int t = 0; t < threads; t += 2) pool.provide(carvings[t], 200);  // far more than used
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&pool, &carvings, &carved, t] {
                std::mt19937 gen(static_cast<unsigned>(t));
                for (int i = 0; i < 2000; ++i) {
                    std::size_t bytes[16];
                    void* blocks[16];
                    for (std::size_t& b : bytes) b = line_like_size(gen);
                    if (pool.carve_apart(carvings[t], 16, bytes, blocks) != 16)
                        return;  // seen below as too few blocks
                    for (int k = 0; k < 16; ++k) {
                        Block b{static_cast<char*>(blocks[k]), bytes[k],
                                static_cast<unsigned char>(gen())};
                        fill(b);
                        carved[t].push_back(b);
                    }
                }
            });
        }
        std::vector<Block> own;
        std::mt19937 gen(99);
        for (int i = 0; i < 20000; ++i) own.push_back(take(pool, line_like_size(gen), 5));
        for (std::thread& t : running) t.join();
        const std::size_t before = pool.arena_count();
        std::vector<Block> all = own;
        for (int t = 0; t < threads; ++t) {
            ASSERT_EQ(carved[t].size(), 2000u * 16) << "thread " << t;
            all.insert(all.end(), carved[t].begin(), carved[t].end());
            pool.adopt(carvings[t]);
        }
        check_apart(all);
        EXPECT_GT(pool.arena_count(), before + threads);
        std::shuffle(all.begin(), all.end(), gen);
        for (const Block& b : all) {
            ASSERT_TRUE(intact(b)) << "block of " << b.bytes << " bytes";
            pool.release(b.data, b.bytes);
        }
        EXPECT_LE(pool.arena_count(), 1u);
    }
}

TEST(HugePageChoice, SlowHugePagesAreAvoidedForLongerEachTime)
{
    constexpr long small = 800'000;        // what an arena of small pages took
    constexpr long fast_huge = 60'000;     // a huge page at hand
    constexpr long slow_huge = 6'000'000;  // a huge page the host had to find first
    constexpr unsigned first = HugePageChoice::first_wait;

    // Replays the arenas one by one, answering each with the cost of what it was given, and
    // returns which were asked to be huge ('H') or small ('s').
    auto replay = [](HugePageChoice& choice, std::size_t arenas, long huge_cost) {
        std::string asked;
        for (std::size_t i = 0; i < arenas; ++i) {
            bool huge = choice.ask();
            asked += huge ? 'H' : 's';
            choice.taken(huge, huge ? huge_cost : small);
        }
        return asked;
    };
    struct Case
    {
        const char* name;
        long huge_cost;
        std::size_t arenas;
        std::string asked;
    };
    const Case cases[] = {
        {"fast huge pages are always asked for", fast_huge, 6, "sHHHHH"},
        {"a huge page as slow as small pages is fast enough", small, 4, "sHHH"},
        {"slow ones wait 32 arenas, then 128, then 512", slow_huge,
         1 + 1 + first + 1 + 4 * first + 1 + 16 * first + 1,
         "sH" + std::string(first, 's') + "H" + std::string(4 * first, 's') + "H" +
             std::string(16 * first, 's') + "H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HugePageChoice choice;
        EXPECT_EQ(replay(choice, c.arenas, c.huge_cost), c.asked);
    }

    // The wait stops growing at its longest, and a fast huge page ends the waiting.
    HugePageChoice choice;
    std::string asked = replay(choice, 10000, slow_huge);
    EXPECT_NE(asked.find("H" + std::string(HugePageChoice::longest_wait, 's') + "H"),
              std::string::npos);
    EXPECT_EQ(asked.find(std::string(HugePageChoice::longest_wait + 1, 's')), std::string::npos);
    while (!choice.ask()) choice.taken(false, small);
    EXPECT_EQ(replay(choice, 3, fast_huge), "HHH");
    choice.taken(true, slow_huge);
    EXPECT_EQ(replay(choice, first + 1, slow_huge), std::string(first, 's') + "H")
        << "after a fast one, the first wait again";
}

class LineStorageTest : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(); }
};

// Lines move between carved and big storage as insertions grow them and joins replace them.
TEST_F(LineStorageTest, LinesKeepTheirTextAcrossTheCarvedLimit)
{
    const std::string head(LinePool::largest_carved - 40, 'a');
    const std::string tail(2000, 'b');
    set_text({"first", head, tail, "last"});

    // Grow the second line one character at a time past the carved limit.
    curwp->w_dotp = nth_line(1);
    curwp->w_doto = 10;
    std::string grown = head;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(LINSERT(1, 'x'), TRUE);
        grown.insert(static_cast<std::size_t>(10 + i), 1, 'x');
    }
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"first", grown, tail, "last"}));

    // Join it with the third (a new line holding both), then split it back in two short halves.
    curwp->w_doto = llength(curwp->w_dotp);
    ASSERT_EQ(LDELNEWLINE(), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"first", grown + tail, "last"}));
    curwp->w_doto = 7;
    ASSERT_EQ(LNEWLINE(), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"first", (grown + tail).substr(0, 7),
                                                        (grown + tail).substr(7), "last"}));
    check_line_ring();
    check_positions();

    // A killed buffer gives its header line back through the line storage (releasing it as a
    // plain heap block would abort the program).
    for (int i = 0; i < 50; ++i) {
        BUFFER* bp = BFIND("scratch", TRUE, 0);
        ASSERT_NE(bp, nullptr);
        ASSERT_EQ(ADDLINE(bp, "some text"), TRUE);
        ASSERT_EQ(ZOTBUF(bp), TRUE);
    }
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"first", (grown + tail).substr(0, 7),
                                                        (grown + tail).substr(7), "last"}));
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

class LineStorageDeathTest : public LineStorageTest
{
};

// The sanitizer still reports running off the room of a line, short or long, and the use of a
// line after it was freed, although lines are carved from arenas of their own.
TEST_F(LineStorageDeathTest, RunningOffALineIsReported)
{
    if (!address_sanitizer)
        GTEST_SKIP() << "only the address sanitizer sees these";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        int length;
        bool freed;  // the line is freed first, then its first byte read
        const char* report;
    };
    const Case cases[] = {
        {"a byte past a short line's room", 5, false, "use-after-poison"},
        {"a byte past an empty line's room", 0, false, "use-after-poison"},
        {"a byte past a line carved at the size of its doubling", 5000, false, "use-after-poison"},
        {"a byte past a line of its own arenas", 1 << 19, false, "use-after-poison"},
        {"a freed short line", 5, true, "use-after-poison"},
        {"a freed line of its own arenas", 1 << 19, true, "SEGV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                LINE* lp = LALLOC(c.length);
                volatile char* text = lp->l_text;
                if (c.freed) {
                    set_lforw(lp, lp);
                    set_lback(lp, lp);
                    LFREE(lp);
                    (void)text[0];
                } else {
                    text[lcapacity(lp)] = 'x';
                }
            },
            c.report);
    }
}

// When the lines' range is full, a block cannot be had, as when memory runs out: a line that
// cannot grow is left as it was and the fatal question is asked (in batch, answered yes), and
// all works again once space is given back.
TEST_F(LineStorageTest, AFullRangeFailsLikeMemoryRunningOut)
{
    set_text({"abc", "def"});
    curwp->w_dotp = nth_line(0);
    curwp->w_doto = 3;
    // Address space only: none of these blocks is ever touched.
    LinePool filler;
    struct Taken
    {
        void* block;
        std::size_t bytes;
    };
    std::vector<Taken> taken;
    for (std::size_t bytes : {std::size_t{1} << 30, LinePool::largest_carved + 1})
        while (void* block = filler.allocate(bytes)) {
            taken.push_back({block, bytes});
            ASSERT_LE(taken.size(), line_region::reserved / LinePool::arena_size)
                << "more blocks than the range holds";
        }
    EXPECT_EQ(filler.allocate(24), nullptr) << "no arena left for small blocks either";
    testing::internal::CaptureStderr();
    EXPECT_THROW(LINSERT(1 << 20, 'x'), EditorExit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Out of memory"), std::string::npos);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"abc", "def"}));
    check_line_ring();
    check_positions();

    for (const Taken& t : taken) filler.release(t.block, t.bytes);
    ASSERT_EQ(LINSERT(1 << 20, 'x'), TRUE);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"abc" + std::string(1 << 20, 'x'), "def"}));
}
