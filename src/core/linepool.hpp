// Storage for the lines of buffers, used only by the line primitives. It exists because a big file
// is mostly short lines: as one heap block each, every line pays the heap's 8-byte header and its
// rounding to 16 bytes, about 16 bytes a line on top of the line's own 24-byte header. So small
// lines are carved instead, 8-byte aligned and with no header, from 2 MiB arenas (each one huge
// page where the system offers them), and each arena goes back to the system as soon as none of
// its blocks is in use. Not used under AddressSanitizer (see line_block_allocate).
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks of up to largest_carved bytes carved from arenas; bigger ones come from malloc. Each
// arena counts the blocks it has handed out and is freed when the count falls to zero, except the
// arena being filled, which then starts again from its beginning. A released block goes on a list
// of free blocks of its size and is handed out again before new space is carved. Destroying the
// pool frees every arena, so all of its blocks must have been released by then.
class LinePool
{
   public:
    // Also the alignment of every arena, so that a block's arena is its address rounded down.
    static constexpr std::size_t arena_size = std::size_t{1} << 21;
    static constexpr std::size_t largest_carved = 4096;

    LinePool() = default;
    ~LinePool();
    LinePool(const LinePool&) = delete;
    LinePool& operator=(const LinePool&) = delete;

    // A block of at least bytes bytes, 8-byte aligned; null when memory runs out.
    [[nodiscard]] void* allocate(std::size_t bytes);
    // Gives back a block from allocate; bytes is the size it was asked for.
    void release(void* block, std::size_t bytes);
    // The block made new_bytes long, its first bytes (up to the smaller size) kept; it may move.
    // Null, the block left as it was, when memory runs out.
    [[nodiscard]] void* resize(void* block, std::size_t old_bytes, std::size_t new_bytes);
    // Arenas now held (each arena_size bytes).
    std::size_t arena_count() const { return arena_count_; }

   private:
    struct Arena;
    struct FreeBlock;
    static constexpr std::size_t grain = 8;

    static std::size_t block_size(std::size_t bytes);
    static Arena* arena_of(void* block);
    Arena* new_arena();
    void free_arena(Arena* arena);
    void drop_free_blocks(Arena* arena);
    void push_free(void* block, std::size_t size);
    static void unlink_free(FreeBlock*& head, FreeBlock* block);

    Arena* arenas_ = nullptr;      // every arena held, linked through their headers
    std::size_t arena_count_ = 0;  // arenas in that list
    Arena* current_ = nullptr;     // the arena new blocks are carved from
    FreeBlock* free_lists_[largest_carved / grain + 1] = {};  // released blocks, by size / grain
};

// The storage of every LINE: a block of bytes bytes (null when memory runs out) and its release
// with the same size. Under AddressSanitizer each block is its own malloc block instead, so that
// running off the end of a line's text is still caught.
[[nodiscard]] void* line_block_allocate(std::size_t bytes);
void line_block_release(void* block, std::size_t bytes);
// LinePool::resize for those blocks (a big block grows in place where the heap allows).
[[nodiscard]] void* line_block_resize(void* block, std::size_t old_bytes, std::size_t new_bytes);
