// Storage for the lines of buffers, used only by the line primitives. It exists because a big file
// is mostly short lines: as one heap block each, every line pays the heap's 8-byte header and its
// rounding to 16 bytes, about 16 bytes a line on top of the line's own 24-byte header. So small
// lines are carved instead, 8-byte aligned and with no header, from 2 MiB arenas (huge pages where
// they come cheaply), and each arena goes back to the system as soon as none of its blocks is in
// use. Not used under AddressSanitizer
// (see line_block_allocate).
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the next arena's pages are asked to be one huge page. A huge page usually costs a small
// part of the 512 small pages it replaces, but on a virtual machine whose host has taken back free
// memory a fresh one can cost several times more, and once one does, most that follow do too. So
// the taking of each arena's pages is timed: a huge page slower than small pages were puts the next
// arenas on small pages (32 after the first slow one, four times as many after each further one in
// a row) and a fast one ends that. The first arena whose pages are taken at once is small pages,
// which times them.
class HugePageChoice
{
   public:
    static constexpr unsigned first_wait = 32;      // small arenas after a first slow one
    static constexpr unsigned longest_wait = 1024;  // most arenas of small pages in a row

    bool ask() const { return small_left_ == 0; }
    // An arena's pages were taken in ns nanoseconds, as a huge page when huge.
    void taken(bool huge, long ns);

   private:
    long small_cost_ns_ = 0;      // the last arena of small pages took this long
    unsigned small_left_ = 1;     // arenas to go on small pages
    unsigned wait_ = first_wait;  // small arenas after the next slow huge page
};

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
    // count blocks at once, blocks[i] of bytes[i] bytes, as count calls of allocate would give
    // them; false, and none taken, when memory runs out.
    [[nodiscard]] bool allocate_all(std::size_t count, const std::size_t* bytes, void** blocks);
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
    bool populate_timed(void* memory);
    void free_arena(Arena* arena);
    void drop_free_blocks(Arena* arena);
    void push_free(void* block, std::size_t size);
    static void unlink_free(FreeBlock*& head, FreeBlock* block);

    Arena* arenas_ = nullptr;      // every arena held, linked through their headers
    std::size_t arena_count_ = 0;  // arenas in that list
    Arena* current_ = nullptr;     // the arena new blocks are carved from
    HugePageChoice huge_pages_;    // whether a new arena is asked to be a huge page
    FreeBlock* free_lists_[largest_carved / grain + 1] = {};  // released blocks, by size / grain
};

// The storage of every LINE: a block of bytes bytes (null when memory runs out) and its release
// with the same size. Under AddressSanitizer each block is its own malloc block instead, so that
// running off the end of a line's text is still caught.
[[nodiscard]] void* line_block_allocate(std::size_t bytes);
void line_block_release(void* block, std::size_t bytes);
// LinePool::allocate_all for those blocks: the lines of a file are taken many at a time.
[[nodiscard]] bool line_blocks_allocate(std::size_t count, const std::size_t* bytes, void** blocks);
// LinePool::resize for those blocks (a big block grows in place where the heap allows).
[[nodiscard]] void* line_block_resize(void* block, std::size_t old_bytes, std::size_t new_bytes);
