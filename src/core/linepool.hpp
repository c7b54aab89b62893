// Storage for the lines of buffers, used only by the line primitives. Every line lives in one
// address range reserved at the first allocation (16 GiB of address space, no memory), so that a
// line is named by a 32-bit offset from its start: the links of a line are half the size of
// pointers. A big file is mostly short lines, so these are carved, 4-byte aligned and with no
// header, from 2 MiB arenas committed inside the range (huge pages where they come cheaply), and
// each arena goes back to the system as soon as none of its blocks is in use. Blocks too big to
// carve take a run of whole arenas of their own. When the range is full, allocation fails as when
// memory runs out: line storage is limited to the range's 16 GiB.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "lineregion.hpp"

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

// Blocks of up to largest_carved bytes carved from arenas: those up to exact_carved bytes at
// their own size, bigger ones at one of eight sizes per doubling. Each arena counts the blocks it
// has handed out and is freed when the count falls to zero, except the arena being filled, which
// then starts again from its beginning. A released block goes on a list of free blocks of its
// size and is handed out again before new space is carved. Bigger blocks take a run of whole
// arenas, which goes back with the block. Destroying the pool frees every arena, so all of its
// blocks must have been released by then.
//
// A guarded pool (the lines' own under AddressSanitizer) leaves a gap after every block, never
// hands out a released block's space again (an arena goes as soon as its last block does, so a
// stale pointer into it faults) and, under AddressSanitizer, keeps everything but the blocks in
// use poisoned, so that running off the end of a line is still caught.
class LinePool
{
    struct Arena;

   public:
    // Also the alignment of every arena, so that a block's arena is its address rounded down.
    static constexpr std::size_t arena_size = std::size_t{1} << 21;
    static constexpr std::size_t exact_carved = 4096;
    static constexpr std::size_t largest_carved = std::size_t{1} << 18;
    static constexpr std::size_t grain = 4;       // every block's alignment and size step
    static constexpr std::size_t guard_gap = 16;  // poisoned bytes after each block when guarded

    explicit LinePool(bool guarded = false) : guarded_(guarded) {}
    ~LinePool();
    LinePool(const LinePool&) = delete;
    LinePool& operator=(const LinePool&) = delete;

    // A block of at least bytes bytes, grain-aligned, inside the reserved range; null when
    // memory (or the range) runs out.
    [[nodiscard]] void* allocate(std::size_t bytes);
    // Gives back a block from allocate; bytes is the size it was asked for.
    void release(void* block, std::size_t bytes);
    // count blocks at once, blocks[i] of bytes[i] bytes, as count calls of allocate would give
    // them; false, and none taken, when memory runs out.
    [[nodiscard]] bool allocate_all(std::size_t count, const std::size_t* bytes, void** blocks);
    // The block made new_bytes long, its first bytes (up to the smaller size) kept; it may move.
    // Null, the block left as it was, when memory runs out.
    [[nodiscard]] void* resize(void* block, std::size_t old_bytes, std::size_t new_bytes);
    // Arenas now held for carving (each arena_size bytes); runs of big blocks are not counted.
    std::size_t arena_count() const { return arena_count_; }

    // A read of about bytes bytes of text begins. Until read_done, a second thread takes the pages
    // of the arenas the read will fill, a few arenas ahead of the carving, so that the kernel's
    // work on them (most of the time a big file takes to read) overlaps the reading. Never more
    // arenas than bytes fill, so that nothing is taken for nothing. Not for a small read, nor in a
    // guarded pool; both calls come from the thread that uses the pool.
    void read_begins(std::size_t bytes);
    void read_done();
    // Arenas whose pages the thread has taken during the current read (0 when none runs).
    std::size_t arenas_taken_ahead() const;

    // Blocks carved on other threads, while a big file is read on several at once. Each thread
    // has a Carving of its own: arenas only it carves from (their pages taken a step at a time,
    // as it reaches them), never the pool's free lists; the range is shared under a lock. Once
    // the thread has ended, adopt (on the pool's thread) makes the arenas the pool's own, and
    // the blocks are then released like any other. The unused end of a carving's last arena
    // stays unused.
    class Carving
    {
        friend class LinePool;
        Arena* arenas_ = nullptr;   // its arenas, the newest first, linked through next
        Arena* current_ = nullptr;  // the one being carved
        char* spare_ = nullptr;     // slots set aside for its next arenas, in a row
        std::size_t spare_count_ = 0;
    };
    // Sets aside about the arenas a carving will fill, before its thread starts: taking slots
    // one at a time while other threads take pages would have them wait for each other.
    void provide(Carving& carving, std::size_t arenas);
    // Up to count blocks, blocks[i] of bytes[i] bytes, for carving; fewer only when memory (or
    // the range) runs out. Any thread may call it with a Carving no other thread uses.
    [[nodiscard]] std::size_t carve_apart(Carving& carving,
                                          std::size_t count,
                                          const std::size_t* bytes,
                                          void** blocks);
    void adopt(Carving& carving);

   private:
    struct FreeBlock;
    static constexpr std::size_t populate_step = arena_size / 4;  // pages taken at once
    // The same for a Carving: of the several threads' last arenas each is left partly filled, and
    // a small step keeps what their unused pages cost small.
    static constexpr std::size_t carving_step = arena_size / 32;
    static constexpr std::size_t size_classes = 8;  // carved sizes per doubling above exact_carved
    // One list per size up to exact_carved, then size_classes per doubling up to largest_carved.
    static constexpr std::size_t free_list_count =
        exact_carved / grain + 1 +
        static_cast<std::size_t>(std::countr_zero(largest_carved / exact_carved)) * size_classes;

    static FreeBlock* free_at(std::uint32_t name);
    static std::size_t block_size(std::size_t bytes);
    static std::size_t carved_size(std::size_t size);
    static std::size_t list_of(std::size_t size);
    static Arena* arena_of(void* block);
    std::size_t footprint(std::size_t size) const;
    std::size_t run_arenas(std::size_t size) const;
    void* carve(std::size_t size);
    char* take_from(Arena* arena, std::size_t takes, std::size_t step);
    void* big_block(std::size_t size);
    Arena* new_arena();
    bool new_carving_arena(Carving& carving);
    std::size_t populate_timed(void* memory, bool whole = false);
    struct Ahead;
    char* take_ahead(std::size_t* populated);
    void populate_ahead();
    bool populate_to(Arena* arena, std::size_t end, std::size_t step);
    void free_arena(Arena* arena);
    void drop_free_blocks(Arena* arena);
    void push_free(void* block, std::size_t size);
    void push_tail(char* tail, std::size_t bytes);
    static void unlink_free(std::uint32_t& head, FreeBlock* block);

    bool guarded_;
    Arena* arenas_ = nullptr;      // every arena held, linked through their headers
    std::size_t arena_count_ = 0;  // arenas in that list
    Arena* current_ = nullptr;     // the arena new blocks are carved from
    HugePageChoice huge_pages_;    // whether a new arena is asked to be a huge page
    std::uint32_t free_lists_[free_list_count] = {};  // released blocks by size, region names
    Ahead* ahead_ = nullptr;                          // the arenas a read's thread takes
};

// LinePool::read_begins and read_done for the lines' own pool, over one read of a file.
class LinesAhead
{
   public:
    explicit LinesAhead(std::size_t file_bytes);
    ~LinesAhead();
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;
};

// The storage of every LINE: a block of bytes bytes (null when memory runs out) and its release
// with the same size, from one pool (guarded under AddressSanitizer).
[[nodiscard]] void* line_block_allocate(std::size_t bytes);
void line_block_release(void* block, std::size_t bytes);
// LinePool::allocate_all for those blocks: the lines of a file are taken many at a time.
[[nodiscard]] bool line_blocks_allocate(std::size_t count, const std::size_t* bytes, void** blocks);
// LinePool::resize for those blocks (a big block grows in place where the range after it is free).
[[nodiscard]] void* line_block_resize(void* block, std::size_t old_bytes, std::size_t new_bytes);
// LinePool::carve_apart and adopt for those blocks.
[[nodiscard]] std::size_t line_blocks_carve_apart(LinePool::Carving& carving,
                                                  std::size_t count,
                                                  const std::size_t* bytes,
                                                  void** blocks);
void line_blocks_adopt(LinePool::Carving& carving);
void line_blocks_provide(LinePool::Carving& carving, std::size_t arenas);
