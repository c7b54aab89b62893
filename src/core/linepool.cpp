// Line storage: one address range reserved once, whole arenas of 2 MiB committed inside it at
// 2 MiB boundaries, so that a block's arena is found from its address alone and each can be one
// huge page (one fault and one page table entry instead of 512). A block's size is never stored
// while it is in use (its owner passes it back on release); a released block records its size,
// which lets an arena whose last block goes walk its blocks and take them off the free lists.
#include "linepool.hpp"

#include <sys/mman.h>

#include <atomic>
#include <bit>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KAVRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRO_ASAN 1
#endif
#endif
#ifdef KAVRO_ASAN
#include <sanitizer/asan_interface.h>
#endif

struct LinePool::Arena
{
    std::size_t live;       // blocks handed out and not yet released
    std::size_t filled;     // bytes carved so far, counted from the arena's start (header included)
    std::size_t populated;  // bytes from the start whose pages have been taken (or come by faults)
    Arena* prev;            // the arenas held, in no particular order
    Arena* next;            //
};

// Links as region names, so that the smallest block (an empty line's header) can hold them.
struct LinePool::FreeBlock
{
    std::uint32_t next;  // next free block of the same size
    std::uint32_t prev;  // previous one, 0 for the first
    std::uint32_t size;  // bytes in this block
};

namespace {

template <typename T>
char* bytes_of(T* p)
{
    return reinterpret_cast<char*>(p);
}

// The reserved range, handed out in slots of one arena each. Slot 0 is never handed out, so no
// block has the name 0. Memory is committed when slots are taken and given back to the system
// (the range left reserved, inaccessible) when they are released. Slots are taken going round the
// range, each search starting after the last run taken, so that slots given back stay unused (and
// a stale pointer into them faults) for as long as the range allows. The threads of a read taken
// apart take slots too, so every use holds the range's lock.
class Region
{
   public:
    static constexpr std::size_t slot = LinePool::arena_size;
    static constexpr std::size_t most_slots = line_region::reserved / slot;

    // count slots in a row, committed and zero; null when the range has no such run free or the
    // memory cannot be had.
    char* take(std::size_t count);
    // The count more slots right after a run of have slots taken too, if they are free.
    bool extend(char* run, std::size_t have, std::size_t more);
    // A run of count slots given back; poisoned when a guarded pool may have poisoned it.
    void give(char* run, std::size_t count, bool poisoned);

   private:
    bool reserve();
    bool commit(std::size_t first, std::size_t count);
    std::size_t index_of(const char* at) const
    {
        return static_cast<std::size_t>(at - line_region::base) / slot;
    }

    std::size_t find(std::size_t from, std::size_t count) const;

    std::mutex lock_;
    bool tried_ = false;
    std::size_t slots_ = 0;  // slots in the range reserved
    std::size_t next_ = 1;   // where the next search starts
    bool taken_[most_slots] = {};
};

Region& region()
{
    // Never destroyed: lines released late in the program's end still find it.
    static Region* const r = new Region;
    return *r;
}

bool Region::reserve()
{
    if (tried_)
        return slots_ > 0;
    tried_ = true;
    // Address space, not memory; where the system will not give all of it (a limit on address
    // space), as much as it will.
    for (std::size_t want = line_region::reserved; want >= 32 * slot; want /= 2) {
        void* mapped = mmap(nullptr, want + slot, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            continue;
        auto start = reinterpret_cast<std::uintptr_t>(mapped);
        std::uintptr_t aligned = (start + slot - 1) & ~(slot - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (std::uintptr_t after = start + want + slot - (aligned + want); after > 0)
            munmap(reinterpret_cast<void*>(aligned + want), after);
        line_region::base = reinterpret_cast<char*>(aligned);
        slots_ = want / slot;
        return true;
    }
    return false;
}

bool Region::commit(std::size_t first, std::size_t count)
{
    char* at = line_region::base + first * slot;
    if (mmap(at, count * slot, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
             0) == MAP_FAILED)
        return false;
#ifdef MADV_NOHUGEPAGE
    // Small pages, taken as they are touched, even where huge pages are the system's default: a
    // line of 300 KiB in a slot of 2 MiB then costs 300 KiB. Carving arenas choose for
    // themselves (populate_timed).
    madvise(at, count * slot, MADV_NOHUGEPAGE);
#endif
    return true;
}

// The first of count free slots in a row at or after from; slots_ when there are none.
std::size_t Region::find(std::size_t from, std::size_t count) const
{
    std::size_t first = from;
    while (first + count <= slots_) {
        std::size_t end = first;
        while (end < first + count && !taken_[end]) ++end;
        if (end == first + count)
            return first;
        first = end + 1;  // the run is broken at end: the next can only start after it
    }
    return slots_;
}

char* Region::take(std::size_t count)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!reserve() || count == 0 || count >= slots_)
        return nullptr;
    std::size_t first = find(next_, count);
    if (first == slots_)
        first = find(1, count);
    if (first == slots_ || !commit(first, count))
        return nullptr;
    for (std::size_t i = first; i < first + count; ++i) taken_[i] = true;
    next_ = first + count < slots_ ? first + count : 1;
    return line_region::base + first * slot;
}

bool Region::extend(char* run, std::size_t have, std::size_t more)
{
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t first = index_of(run) + have;
    if (first + more > slots_)
        return false;
    for (std::size_t i = first; i < first + more; ++i)
        if (taken_[i])
            return false;
    if (!commit(first, more))
        return false;
    for (std::size_t i = first; i < first + more; ++i) taken_[i] = true;
    return true;
}

void Region::give(char* run, std::size_t count, bool poisoned)
{
    std::lock_guard<std::mutex> hold(lock_);
#ifdef KAVRO_ASAN
    // The next user of these slots starts from clean shadow, whatever a guarded pool left there.
    if (poisoned)
        ASAN_UNPOISON_MEMORY_REGION(run, count * slot);
#else
    (void)poisoned;
#endif
    // A fresh inaccessible mapping returns the pages and makes a stale pointer fault.
    mmap(run, count * slot, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1,
         0);
    std::size_t first = index_of(run);
    for (std::size_t i = first; i < first + count; ++i) taken_[i] = false;
}

void poison(void* at, std::size_t bytes)
{
#ifdef KAVRO_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void unpoison(void* at, std::size_t bytes)
{
#ifdef KAVRO_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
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

LinePool::FreeBlock* LinePool::free_at(std::uint32_t name)
{
    return static_cast<FreeBlock*>(line_region::at(name));
}

// The size a request takes: room for the free-list links once released, rounded up to the
// alignment of every block.
std::size_t LinePool::block_size(std::size_t bytes)
{
    std::size_t size = bytes < sizeof(FreeBlock) ? sizeof(FreeBlock) : bytes;
    return (size + grain - 1) & ~(grain - 1);
}

// The size a block of size bytes is carved at: its own up to exact_carved, above that the next of
// eight sizes per doubling (at most an eighth more).
std::size_t LinePool::carved_size(std::size_t size)
{
    if (size <= exact_carved)
        return size;
    std::size_t step = std::bit_floor(size - 1) / size_classes;
    return (size + step - 1) & ~(step - 1);
}

// The free list of blocks of a carved size.
std::size_t LinePool::list_of(std::size_t size)
{
    if (size <= exact_carved)
        return size / grain;
    std::size_t floor = std::bit_floor(size - 1);
    auto doubling = static_cast<std::size_t>(std::countr_zero(floor / exact_carved));
    std::size_t within = (size - floor) / (floor / size_classes) - 1;
    return exact_carved / grain + 1 + doubling * size_classes + within;
}

LinePool::Arena* LinePool::arena_of(void* block)
{
    auto* arena =
        reinterpret_cast<Arena*>(reinterpret_cast<std::uintptr_t>(block) & ~(arena_size - 1));
    assert(static_cast<char*>(block) < bytes_of(arena) + arena->filled);
    return arena;
}

// The bytes a carved block of size bytes takes in its arena: a guarded one is followed by its
// gap, and starts on 8 bytes so that the sanitizer's shadow tells the two apart.
std::size_t LinePool::footprint(std::size_t size) const
{
    return guarded_ ? (size + guard_gap + 7) & ~std::size_t{7} : size;
}

// The arenas a big block of size bytes takes as its run.
std::size_t LinePool::run_arenas(std::size_t size) const
{
    return (size + (guarded_ ? guard_gap : 0) + arena_size - 1) / arena_size;
}

LinePool::~LinePool()
{
    read_done();
    while (arenas_ != nullptr) {
        Arena* next = arenas_->next;
        region().give(bytes_of(arenas_), 1, guarded_);
        arenas_ = next;
    }
}

void* LinePool::allocate(std::size_t bytes)
{
    std::size_t size = block_size(bytes);
    if (size > largest_carved)
        return big_block(size);
    size = carved_size(size);
    if (!guarded_) {
        std::uint32_t& head = free_lists_[list_of(size)];
        if (FreeBlock* block = free_at(head)) {
            unlink_free(head, block);
            ++arena_of(block)->live;
            return block;
        }
    }
    void* block = carve(size);
    if (block != nullptr && guarded_)
        unpoison(block, bytes);
    return block;
}

// A run of whole arenas for a block of size bytes, too big to carve. The range is shared, so any
// thread may ask.
void* LinePool::big_block(std::size_t size)
{
    char* run = region().take(run_arenas(size));
    if (run != nullptr && guarded_)
        poison(run + size, run_arenas(size) * arena_size - size);
    return run;
}

// A new block of size bytes at the end of the arena being filled, or of a new one.
void* LinePool::carve(std::size_t size)
{
    std::size_t takes = footprint(size);
    if (current_ == nullptr || arena_size - current_->filled < takes) {
        Arena* arena = new_arena();
        if (arena == nullptr)
            return nullptr;
        if (current_ != nullptr && !guarded_) {
            // The arena left behind still has a block in use (one whose last block went started
            // again from empty), so it is freed when its blocks are. Its tail, too short for
            // this block, can still serve smaller ones.
            std::size_t tail = arena_size - current_->filled;
            if (tail >= block_size(0)) {
                push_tail(bytes_of(current_) + current_->filled, tail);
                current_->filled = arena_size;
            }
        }
        current_ = arena;
    }
    return take_from(current_, takes, populate_step);
}

// The next takes bytes of an arena that has room for them, its pages taken step bytes at a time
// as they are reached; null when those cannot be had.
char* LinePool::take_from(Arena* arena, std::size_t takes, std::size_t step)
{
    if (arena->filled + takes > arena->populated &&
        !populate_to(arena, arena->filled + takes, step))
        return nullptr;
    char* block = bytes_of(arena) + arena->filled;
    arena->filled += takes;
    ++arena->live;
    return block;
}

bool LinePool::allocate_all(std::size_t count, const std::size_t* bytes, void** blocks)
{
    std::size_t i = 0;
    while (i < count) {
        // Mostly the next bytes of the arena being filled, carved here with the arena's counts in
        // locals (the stores into blocks could otherwise change them).
        if (Arena* arena = current_; arena != nullptr && !guarded_) {
            char* base = bytes_of(arena);
            std::size_t filled = arena->filled;
            const std::size_t populated = arena->populated;
            std::size_t carved = 0;
            for (; i < count; ++i) {
                std::size_t size = block_size(bytes[i]);
                if (size > exact_carved || populated - filled < size ||
                    free_lists_[size / grain] != 0)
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

std::size_t LinePool::carve_apart(Carving& carving,
                                  std::size_t count,
                                  const std::size_t* bytes,
                                  void** blocks)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t size = block_size(bytes[i]);
        if (size > largest_carved) {
            if ((blocks[i] = big_block(size)) == nullptr)
                return i;
            continue;
        }
        std::size_t takes = footprint(carved_size(size));
        if ((carving.current_ == nullptr || arena_size - carving.current_->filled < takes) &&
            !new_carving_arena(carving))
            return i;
        char* block = take_from(carving.current_, takes, carving_step);
        if (block == nullptr)
            return i;
        if (guarded_)
            unpoison(block, bytes[i]);
        blocks[i] = block;
    }
    return count;
}

// A fresh arena for a carving, its first pages taken; false when the memory cannot be had.
bool LinePool::new_carving_arena(Carving& carving)
{
    char* memory;
    if (carving.spare_count_ > 0) {
        memory = carving.spare_;
        carving.spare_ += arena_size;
        --carving.spare_count_;
    } else if ((memory = region().take(1)) == nullptr) {
        return false;
    }
    if (!populate(memory, carving_step)) {
        region().give(memory, 1, guarded_);
        return false;
    }
    auto* arena = ::new (memory) Arena{0, sizeof(Arena), carving_step, nullptr, carving.arenas_};
    if (guarded_)
        poison(memory + sizeof(Arena), arena_size - sizeof(Arena));
    carving.arenas_ = carving.current_ = arena;
    return true;
}

void LinePool::provide(Carving& carving, std::size_t arenas)
{
    if (carving.spare_count_ == 0 && arenas > 0 && (carving.spare_ = region().take(arenas)))
        carving.spare_count_ = arenas;
}

void LinePool::adopt(Carving& carving)
{
    if (carving.spare_count_ > 0)
        region().give(carving.spare_, carving.spare_count_, guarded_);
    carving.spare_ = nullptr;
    carving.spare_count_ = 0;
    for (Arena* arena = carving.arenas_; arena != nullptr;) {
        Arena* next = arena->next;
        if (arena->live == 0) {
            region().give(bytes_of(arena), 1, guarded_);  // taken for a block it never got
        } else {
            arena->prev = nullptr;
            arena->next = arenas_;
            if (arenas_ != nullptr)
                arenas_->prev = arena;
            arenas_ = arena;
            ++arena_count_;
        }
        arena = next;
    }
    carving.arenas_ = carving.current_ = nullptr;
}

void LinePool::release(void* block, std::size_t bytes)
{
    std::size_t size = block_size(bytes);
    if (size > largest_carved) {
        region().give(static_cast<char*>(block), run_arenas(size), guarded_);
        return;
    }
    size = carved_size(size);
    Arena* arena = arena_of(block);
    assert(arena->live > 0);
    if (guarded_) {
        // Its space is never handed out again: a stale pointer into it stays caught.
        poison(block, footprint(size));
        if (--arena->live > 0)
            return;
        if (arena == current_)
            current_ = nullptr;
        free_arena(arena);
        return;
    }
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
    // A big block keeps its place, its run cut or grown in place where the slots after it are
    // free: a line of megabytes being read grows this way without copies.
    std::size_t old_size = block_size(old_bytes);
    std::size_t new_size = block_size(new_bytes);
    if (!guarded_ && old_size > largest_carved && new_size > largest_carved) {
        std::size_t have = run_arenas(old_size);
        std::size_t need = run_arenas(new_size);
        auto* run = static_cast<char*>(block);
        if (need <= have) {
            if (need < have)
                region().give(run + need * arena_size, have - need, guarded_);
            return block;
        }
        if (region().extend(run, have, need - have))
            return block;
    }
    void* moved = allocate(new_bytes);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, old_bytes < new_bytes ? old_bytes : new_bytes);
    release(block, old_bytes);
    return moved;
}

LinePool::Arena* LinePool::new_arena()
{
    std::size_t populated = arena_size;
    char* memory = ahead_ != nullptr ? take_ahead(&populated) : nullptr;
    if (memory == nullptr) {
        memory = region().take(1);
        if (memory == nullptr)
            return nullptr;
        // The first arena, which every run of the program takes, gets its pages as they are
        // touched: a small file needs only a few of them.
        if (arena_count_ > 0 && (populated = populate_timed(memory)) == 0) {
            region().give(memory, 1, guarded_);
            return nullptr;
        }
    }
    auto* arena = ::new (memory) Arena{0, sizeof(Arena), populated, nullptr, arenas_};
    if (guarded_)
        poison(memory + sizeof(Arena), arena_size - sizeof(Arena));
    if (arenas_ != nullptr)
        arenas_->prev = arena;
    arenas_ = arena;
    ++arena_count_;
    return arena;
}

// Takes the first pages of a new arena: all of them as one huge page, or the first step of small
// ones (the rest step by step as blocks reach them, so that the last arena of a file holds
// pages only for what it holds). The bytes taken, 0 when the memory cannot be had.
std::size_t LinePool::populate_timed(void* memory, bool whole)
{
    bool huge = huge_pages_.ask();
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // A wish: no harm where it is refused.
    madvise(memory, arena_size, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    std::size_t bytes = huge || whole ? arena_size : populate_step;
    auto start = std::chrono::steady_clock::now();
    bool populated = populate(memory, bytes);
    auto took = std::chrono::nanoseconds(std::chrono::steady_clock::now() - start);
    // Both kinds timed as a whole arena, so that they compare.
    huge_pages_.taken(huge,
                      static_cast<long>(took.count()) * static_cast<long>(arena_size / bytes));
    return populated ? bytes : 0;
}

// The pages of an arena taken up to end bytes from its start, a step at a time; false when the
// memory cannot be had.
bool LinePool::populate_to(Arena* arena, std::size_t end, std::size_t step)
{
    std::size_t to = (end + step - 1) / step * step;
    if (!populate(bytes_of(arena) + arena->populated, to - arena->populated))
        return false;
    arena->populated = to;
    return true;
}

// The arenas of one read taken ahead. The pool's thread takes the slots from the range (which is
// not shared); the helper thread only takes the pages of slots published to it, in order, and
// alone uses the huge page choice while it runs: the pool's thread chooses again only once every
// published slot is ready, or after the helper has ended.
struct LinePool::Ahead
{
    static constexpr std::size_t window = 3;  // arenas taken ahead of the one being carved

    Ahead(char* first, std::size_t most) : limit(most), run(first), populated(new std::size_t[most])
    {
    }
    char* slot(std::size_t i) const { return run + i * arena_size; }

    std::size_t limit;                         // slots this read has, in a row from run
    char* run;                                 // the first of them
    std::unique_ptr<std::size_t[]> populated;  // bytes of each whose pages were taken
    std::size_t used = 0;                      // slots handed to the carving (pool's thread)
    std::atomic<std::size_t> published{0};     // slots the helper may take the pages of
    std::atomic<std::size_t> ready{0};         // slots whose pages have been taken
    std::atomic<bool> stop{false};
    std::thread helper;
};

void LinePool::read_begins(std::size_t bytes)
{
    read_done();
    const std::size_t most = bytes / arena_size;
    if (guarded_ || most < 4)
        return;
    // The slots are committed at once, before the helper starts: committing takes the address
    // space's lock for writing, which would wait for the helper's work on the pages.
    char* run = region().take(most);
    if (run == nullptr)
        return;
    auto* ahead = new Ahead(run, most);
    ahead_ = ahead;
    try {
        ahead->helper = std::thread([this] { populate_ahead(); });
    } catch (const std::system_error&) {
        ahead_ = nullptr;  // no thread to be had: the pages come as before
        region().give(run, most, guarded_);
        delete ahead;
    }
}

void LinePool::read_done()
{
    if (ahead_ == nullptr)
        return;
    Ahead& a = *ahead_;
    a.stop.store(true, std::memory_order_release);
    a.published.store(a.limit + 1, std::memory_order_release);  // wakes the helper
    a.published.notify_one();
    a.helper.join();
    if (a.used < a.limit)
        region().give(a.slot(a.used), a.limit - a.used, guarded_);
    delete ahead_;
    ahead_ = nullptr;
}

std::size_t LinePool::arenas_taken_ahead() const
{
    return ahead_ != nullptr ? ahead_->ready.load(std::memory_order_acquire) : 0;
}

// The next slot of the read for a new arena, its pages taken (populated says how many bytes of
// it), after keeping the helper's window full; null when the read's share is used up.
char* LinePool::take_ahead(std::size_t* populated)
{
    Ahead& a = *ahead_;
    if (a.used == a.limit)
        return nullptr;
    a.published.store(std::min(a.limit, a.used + 1 + Ahead::window), std::memory_order_release);
    a.published.notify_one();
    for (std::size_t r = a.ready.load(std::memory_order_acquire); r <= a.used;
         r = a.ready.load(std::memory_order_acquire))
        a.ready.wait(r, std::memory_order_acquire);
    *populated = a.populated[a.used];
    return a.slot(a.used++);
}

// The helper thread: takes the pages of each published slot in turn until told to stop.
void LinePool::populate_ahead()
{
    Ahead& a = *ahead_;
    for (std::size_t i = 0; i < a.limit; ++i) {
        std::size_t published = a.published.load(std::memory_order_acquire);
        while (published <= i) {
            a.published.wait(published, std::memory_order_acquire);
            published = a.published.load(std::memory_order_acquire);
        }
        if (a.stop.load(std::memory_order_acquire))
            return;
        // A slot whose pages cannot be had is handed over as it is: the carving takes its pages
        // as it reaches them and says so when that fails.
        a.populated[i] = populate_timed(a.slot(i), true);
        a.ready.store(i + 1, std::memory_order_release);
        a.ready.notify_one();
    }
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
    region().give(bytes_of(arena), 1, guarded_);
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
        unlink_free(free_lists_[list_of(block->size)], block);
    }
}

void LinePool::push_free(void* block, std::size_t size)
{
    std::uint32_t& head = free_lists_[list_of(size)];
    ::new (block) FreeBlock{head, 0, static_cast<std::uint32_t>(size)};
    std::uint32_t name = line_region::name_of(block);
    if (FreeBlock* first = free_at(head))
        first->prev = name;
    head = name;
}

// The unused end of an arena, bytes long, as free blocks of the sizes carved at their own size.
void LinePool::push_tail(char* tail, std::size_t bytes)
{
    const std::size_t least = block_size(0);
    while (bytes > exact_carved) {
        std::size_t piece = bytes - exact_carved >= least ? exact_carved : exact_carved - least;
        push_free(tail, piece);
        tail += piece;
        bytes -= piece;
    }
    push_free(tail, bytes);
}

void LinePool::unlink_free(std::uint32_t& head, FreeBlock* block)
{
    if (FreeBlock* prev = free_at(block->prev))
        prev->next = block->next;
    else
        head = block->next;
    if (FreeBlock* next = free_at(block->next))
        next->prev = block->prev;
}

namespace {

LinePool& line_pool()
{
    // Never destroyed, so that lines released late in the program's end find their arenas.
    // Under the address sanitizer it is guarded, so that running off a line is still caught.
#ifdef KAVRO_ASAN
    static LinePool* const pool = new LinePool(true);
#else
    static LinePool* const pool = new LinePool;
#endif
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

std::size_t line_blocks_carve_apart(LinePool::Carving& carving,
                                    std::size_t count,
                                    const std::size_t* bytes,
                                    void** blocks)
{
    return line_pool().carve_apart(carving, count, bytes, blocks);
}

void line_blocks_adopt(LinePool::Carving& carving)
{
    line_pool().adopt(carving);
}

void line_blocks_provide(LinePool::Carving& carving, std::size_t arenas)
{
    line_pool().provide(carving, arenas);
}

LinesAhead::LinesAhead(std::size_t file_bytes)
{
    line_pool().read_begins(file_bytes);
}

LinesAhead::~LinesAhead()
{
    line_pool().read_done();
}
