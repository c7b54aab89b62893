// Line storage: arenas of 1 MiB mapped from the system, found from a block's address through a map
// ordered by arena address (a few levels deep even for a buffer of gigabytes). A block's size is
// never stored while it is in use (its owner passes it back on release); a released block records
// its size, which lets an arena whose last block goes walk its blocks and take them off the free
// lists.
#include "linepool.hpp"

#include <sys/mman.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

struct LinePool::Arena
{
    std::size_t live;    // blocks handed out and not yet released
    std::size_t filled;  // bytes carved so far, counted from the arena's start (header included)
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
    // Blocks released one after another mostly lie in one arena (a buffer being cleared, a region
    // deleted), so the arena found last is tried before the map.
    char* at = static_cast<char*>(block);
    if (last_found_ != nullptr && at >= bytes_of(last_found_) &&
        at < bytes_of(last_found_) + arena_size)
        return last_found_;
    auto after = arenas_.upper_bound(reinterpret_cast<std::uintptr_t>(block));
    assert(after != arenas_.begin());
    Arena* arena = std::prev(after)->second;
    assert(at < bytes_of(arena) + arena->filled);
    last_found_ = arena;
    return arena;
}

LinePool::~LinePool()
{
    for (auto& [start, arena] : arenas_) munmap(arena, arena_size);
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
    arenas_.erase(reinterpret_cast<std::uintptr_t>(arena));
    if (last_found_ == arena)
        last_found_ = nullptr;
    munmap(arena, arena_size);
}

LinePool::Arena* LinePool::new_arena()
{
    // Mapped with its pages in place: a file being read fills every arena, and taking 256 pages in
    // one call costs far less than a page fault for each.
    void* memory = mmap(nullptr, arena_size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* arena = ::new (memory) Arena{0, sizeof(Arena)};
    try {
        arenas_.emplace(reinterpret_cast<std::uintptr_t>(memory), arena);
    } catch (const std::bad_alloc&) {
        munmap(memory, arena_size);
        return nullptr;
    }
    return arena;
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

#endif
