// Line storage: arenas of 2 MiB mapped from the system at 2 MiB boundaries, so that a block's arena
// is found from its address alone and each can be one huge page (one fault and one page table
// entry instead of 512). A block's
// size is never stored while it is in use (its owner passes it back on release); a released block
// records its size, which lets an arena whose last block goes walk its blocks and take them off the
// free lists.
#include "linepool.hpp"

#include <sys/mman.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

struct LinePool::Arena
{
    std::size_t live;    // blocks handed out and not yet released
    std::size_t filled;  // bytes carved so far, counted from the arena's start (header included)
    Arena* prev;         // the arenas held, in no particular order
    Arena* next;         //
};

struct LinePool::FreeBlock
{
    FreeBlock* next;   // next free block of the same size
    FreeBlock* prev;   // previous one, null for the first
    std::size_t size;  // bytes in this block
};

namespace {

template <typename T>
char* bytes_of(T* p)
{
    return reinterpret_cast<char*>(p);
}

// Gives an arena its pages at once: a file being read fills every arena, and taking 512 pages in
// one call costs far less than a page fault for each. False when the memory cannot be had.
bool populate(void* arena, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (madvise(arena, size, MADV_POPULATE_WRITE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
#endif
    // A system without that call: the same range mapped again, its pages in place.
    return mmap(arena, size, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_POPULATE, -1, 0) != MAP_FAILED;
}

}  // namespace

// The size a request takes in an arena: room for the free-list links once released, rounded up
// to the alignment of every block.
std::size_t LinePool::block_size(std::size_t bytes)
{
    std::size_t size = bytes < sizeof(FreeBlock) ? sizeof(FreeBlock) : bytes;
    return (size + grain - 1) & ~(grain - 1);
}

LinePool::Arena* LinePool::arena_of(void* block)
{
    auto* arena =
        reinterpret_cast<Arena*>(reinterpret_cast<std::uintptr_t>(block) & ~(arena_size - 1));
    assert(static_cast<char*>(block) < bytes_of(arena) + arena->filled);
    return arena;
}

LinePool::~LinePool()
{
    while (arenas_ != nullptr) {
        Arena* next = arenas_->next;
        munmap(arenas_, arena_size);
        arenas_ = next;
    }
}

void* LinePool::allocate(std::size_t bytes)
{
    std::size_t size = block_size(bytes);
    if (size > largest_carved)
        return std::malloc(bytes);

    FreeBlock*& head = free_lists_[size / grain];
    if (FreeBlock* block = head) {
        unlink_free(head, block);
        ++arena_of(block)->live;
        return block;
    }

    if (current_ == nullptr || arena_size - current_->filled < size) {
        Arena* arena = new_arena();
        if (arena == nullptr)
            return nullptr;
        if (current_ != nullptr) {
            // The arena left behind still has a block in use (one whose last block went started
            // again from empty), so it is freed when its blocks are. Its tail, too short for
            // this block, can still serve a smaller one.
            std::size_t tail = arena_size - current_->filled;
            if (tail >= sizeof(FreeBlock)) {
                push_free(bytes_of(current_) + current_->filled, tail);
                current_->filled = arena_size;
            }
        }
        current_ = arena;
    }
    char* block = bytes_of(current_) + current_->filled;
    current_->filled += size;
    ++current_->live;
    return block;
}

bool LinePool::allocate_all(std::size_t count, const std::size_t* bytes, void** blocks)
{
    std::size_t i = 0;
    while (i < count) {
        // Mostly the next bytes of the arena being filled, carved here with the arena's counts in
        // locals (the stores into blocks could otherwise change them).
        if (Arena* arena = current_) {
            char* base = bytes_of(arena);
            std::size_t filled = arena->filled;
            std::size_t carved = 0;
            for (; i < count; ++i) {
                std::size_t size = block_size(bytes[i]);
                if (size > largest_carved || arena_size - filled < size ||
                    free_lists_[size / grain] != nullptr)
                    break;
                blocks[i] = base + filled;
                filled += size;
                ++carved;
            }
            arena->filled = filled;
            arena->live += carved;
            if (i == count)
                break;
        }
        blocks[i] = allocate(bytes[i]);
        if (blocks[i] == nullptr) {
            while (i > 0) {
                --i;
                release(blocks[i], bytes[i]);
            }
            return false;
        }
        ++i;
    }
    return true;
}

void LinePool::release(void* block, std::size_t bytes)
{
    std::size_t size = block_size(bytes);
    if (size > largest_carved) {
        std::free(block);
        return;
    }
    Arena* arena = arena_of(block);
    assert(arena->live > 0);
    push_free(block, size);
    if (--arena->live > 0)
        return;
    drop_free_blocks(arena);
    if (arena == current_) {
        // Freeing the arena being filled would only make the next block ask for it again.
        arena->filled = sizeof(Arena);
        return;
    }
    free_arena(arena);
}

void* LinePool::resize(void* block, std::size_t old_bytes, std::size_t new_bytes)
{
    // Big blocks are heap blocks, which realloc grows without copying where it can: a line of
    // megabytes being read grows this way.
    if (block_size(old_bytes) > largest_carved && block_size(new_bytes) > largest_carved)
        return std::realloc(block, new_bytes);
    void* moved = allocate(new_bytes);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, old_bytes < new_bytes ? old_bytes : new_bytes);
    release(block, old_bytes);
    return moved;
}

LinePool::Arena* LinePool::new_arena()
{
    // Twice the size is mapped so that an aligned arena lies inside; the rest goes back at once.
    void* mapped =
        mmap(nullptr, 2 * arena_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t aligned = (start + arena_size - 1) & ~(arena_size - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (std::uintptr_t after = start + 2 * arena_size - (aligned + arena_size); after > 0)
        munmap(reinterpret_cast<void*>(aligned + arena_size), after);
    void* memory = reinterpret_cast<void*>(aligned);
    // The first arena, which every run of the program takes, gets its pages as they are touched:
    // a small file needs only a few of them.
    if (arena_count_ > 0 && !populate_timed(memory)) {
        munmap(memory, arena_size);
        return nullptr;
    }
    auto* arena = ::new (memory) Arena{0, sizeof(Arena), nullptr, arenas_};
    if (arenas_ != nullptr)
        arenas_->prev = arena;
    arenas_ = arena;
    ++arena_count_;
    return arena;
}

bool LinePool::populate_timed(void* memory)
{
    bool huge = huge_pages_.ask();
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // A wish: no harm where it is refused.
    madvise(memory, arena_size, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    auto start = std::chrono::steady_clock::now();
    bool populated = populate(memory, arena_size);
    auto took = std::chrono::nanoseconds(std::chrono::steady_clock::now() - start);
    huge_pages_.taken(huge, static_cast<long>(took.count()));
    return populated;
}

void HugePageChoice::taken(bool huge, long ns)
{
    if (!huge) {
        small_cost_ns_ = ns;
        if (small_left_ > 0)
            --small_left_;
        return;
    }
    if (ns <= small_cost_ns_) {
        wait_ = first_wait;
        return;
    }
    small_left_ = wait_;
    wait_ = wait_ * 4 > longest_wait ? longest_wait : wait_ * 4;
}

void LinePool::free_arena(Arena* arena)
{
    if (arena->prev != nullptr)
        arena->prev->next = arena->next;
    else
        arenas_ = arena->next;
    if (arena->next != nullptr)
        arena->next->prev = arena->prev;
    --arena_count_;
    munmap(arena, arena_size);
}

// Every block of an arena with none in use is free: each records its size, so the blocks can be
// walked from the start and taken off their lists.
void LinePool::drop_free_blocks(Arena* arena)
{
    char* end = bytes_of(arena) + arena->filled;
    for (char* at = bytes_of(arena) + sizeof(Arena); at < end;) {
        auto* block = reinterpret_cast<FreeBlock*>(at);
        assert(block->size >= sizeof(FreeBlock) && block->size <= largest_carved);
        at += block->size;
        unlink_free(free_lists_[block->size / grain], block);
    }
}

void LinePool::push_free(void* block, std::size_t size)
{
    FreeBlock*& head = free_lists_[size / grain];
    auto* free_block = ::new (block) FreeBlock{head, nullptr, size};
    if (head != nullptr)
        head->prev = free_block;
    head = free_block;
}

void LinePool::unlink_free(FreeBlock*& head, FreeBlock* block)
{
    if (block->prev != nullptr)
        block->prev->next = block->next;
    else
        head = block->next;
    if (block->next != nullptr)
        block->next->prev = block->prev;
}

#if defined(__SANITIZE_ADDRESS__)
#define KAVRO_LINES_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRO_LINES_FROM_MALLOC 1
#endif
#endif

#ifdef KAVRO_LINES_FROM_MALLOC

void* line_block_allocate(std::size_t bytes)
{
    return std::malloc(bytes);
}

void line_block_release(void* block, std::size_t /*bytes*/)
{
    std::free(block);
}

void* line_block_resize(void* block, std::size_t /*old_bytes*/, std::size_t new_bytes)
{
    return std::realloc(block, new_bytes);
}

bool line_blocks_allocate(std::size_t count, const std::size_t* bytes, void** blocks)
{
    for (std::size_t i = 0; i < count; ++i) {
        blocks[i] = std::malloc(bytes[i]);
        if (blocks[i] == nullptr) {
            while (i > 0) std::free(blocks[--i]);
            return false;
        }
    }
    return true;
}

#else

namespace {

LinePool& line_pool()
{
    // Never destroyed, so that lines released late in the program's end find their arenas.
    static LinePool* const pool = new LinePool;
    return *pool;
}

}  // namespace

void* line_block_allocate(std::size_t bytes)
{
    return line_pool().allocate(bytes);
}

void line_block_release(void* block, std::size_t bytes)
{
    line_pool().release(block, bytes);
}

void* line_block_resize(void* block, std::size_t old_bytes, std::size_t new_bytes)
{
    return line_pool().resize(block, old_bytes, new_bytes);
}

bool line_blocks_allocate(std::size_t count, const std::size_t* bytes, void** blocks)
{
    return line_pool().allocate_all(count, bytes, blocks);
}

#endif
