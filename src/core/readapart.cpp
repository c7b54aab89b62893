// Reading apart. The main thread finds where the pieces are cut (the line end nearest each
// equal share of the bytes) and reads the first piece itself; each other piece goes to a helper
// thread that reads it with pread into a read-ahead of its own, cuts it into lines and carves
// their blocks from arenas of its own. Only when every piece has been read whole are the lines
// handed back: anything short (memory, a read error, a file changed under the reading) gives all
// of them back and leaves the reading where it stood. A single long line is read the same way in
// two steps: its end looked for in shares of the rest of the file, then its text in shares.
#include "readapart.hpp"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "fileio.hpp"
#include "linepool.hpp"
#include "linescan.hpp"

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);
constexpr std::size_t read_ahead = std::size_t{1} << 16;   // each piece's buffer
constexpr std::size_t scan_window = std::size_t{1} << 16;  // bytes looked at at once for a cut
constexpr std::size_t scan_most = std::size_t{1} << 20;    // how far a cut looks for a line end
constexpr int most_threads = 8;
constexpr std::size_t share_least = std::size_t{1} << 20;  // of a line read apart, for a thread
constexpr std::size_t lines_at_once = 256;

struct Piece
{
    std::size_t begin = 0;  // offset of its first line
    std::size_t end = 0;    // just past the line end of its last
    LineRun run;
    LinePool::Carving carving;
    bool failed = false;
};

int usable_processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

// Just past the first LF in [at, limit); none when there is none or the file cannot be read.
std::size_t line_end_after(std::size_t at, std::size_t limit, char* window)
{
    while (at < limit) {
        std::size_t n = std::min(scan_window, limit - at);
        if (!ffpread(window, n, at))
            return none;
        if (const void* lf = std::memchr(window, '\n', n))
            return at + static_cast<std::size_t>(static_cast<const char*>(lf) - window) + 1;
        at += n;
    }
    return none;
}

// Just past the last LF in [from, size), looking back at most scan_most bytes; none when there is
// none there.
std::size_t last_line_end(std::size_t from, std::size_t size, char* window)
{
    std::size_t end = size;
    while (end > from && size - end < scan_most) {
        std::size_t n = std::min(scan_window, end - from);
        if (!ffpread(window, n, end - n))
            return none;
        if (const void* lf = memrchr(window, '\n', n))
            return end - n + static_cast<std::size_t>(static_cast<const char*>(lf) - window) + 1;
        end -= n;
    }
    return none;
}

// The lines of spans[0, n) made and added to the piece's run; false when memory ran out (the
// lines made so far are in the run).
bool make_lines(Piece& p, const LineSpan* spans, std::size_t n)
{
    std::size_t sizes[lines_at_once];
    void* blocks[lines_at_once];
    for (std::size_t i = 0; i < n; ++i) sizes[i] = line_block_bytes(spans[i].nbytes);
    std::size_t got = line_blocks_carve_apart(p.carving, n, sizes, blocks);
    for (std::size_t i = 0; i < got; ++i) p.run.append(line_of_span(blocks[i], spans[i]));
    return got == n;
}

// Whether a CR stands just before the LF of the line from at to end (just past the LF); false
// also when the file cannot be read, which *read says.
bool cr_before_line_end(std::size_t at, std::size_t end, bool* read)
{
    char last = 0;
    *read = end - 1 == at || ffpread(&last, 1, end - 2);
    return last == '\r';
}

// A line starting at at that is longer than the read-ahead: its end found first, then its text
// read straight into a block of its size. *after is set just past its line end.
bool read_long_line(Piece& p, bool crlf, std::size_t at, std::size_t* after, char* window)
{
    std::size_t end = line_end_after(at, p.end, window);
    if (end == none)
        return false;
    std::size_t length = end - 1 - at;
    bool read = true;
    if (crlf && cr_before_line_end(at, end, &read))
        --length;
    if (!read)
        return false;
    if (length > static_cast<std::size_t>(INT_MAX))
        return false;  // no line holds that much: the reading on says so
    std::size_t size = line_block_bytes(static_cast<long long>(length));
    void* block;
    if (line_blocks_carve_apart(p.carving, 1, &size, &block) != 1)
        return false;
    auto* lp = static_cast<LINE*>(block);
    set_lsize(lp, static_cast<int>(length), static_cast<long long>(length));
    p.run.append(lp);
    *after = end;
    return ffpread(lp->l_text, length, at);
}

// Reads the whole lines of [p.begin, p.end) into p.run with a read-ahead buffer of read_ahead
// bytes; p.failed when that could not be done.
void read_piece(Piece& p, bool crlf, char* buffer)
{
    LineSpan spans[lines_at_once];
    std::size_t base = p.begin;  // offset of buffer[0] in the file
    std::size_t start = 0;       // the bytes not yet made lines are [start, have)
    std::size_t have = 0;
    while (base + start < p.end) {
        if (start < have) {
            std::size_t used = 0;
            std::size_t n =
                cut_lines(buffer + start, have - start, crlf, spans, lines_at_once, &used);
            if (n > 0) {
                if (!make_lines(p, spans, n)) {
                    p.failed = true;
                    return;
                }
                start += used;
                continue;
            }
        }
        // No whole line left in what was read: the rest goes to the front, read on behind it.
        std::memmove(buffer, buffer + start, have - start);
        base += start;
        have -= start;
        start = 0;
        if (have == read_ahead) {
            if (!read_long_line(p, crlf, base, &base, buffer)) {
                p.failed = true;
                return;
            }
            have = 0;
            continue;
        }
        // Nothing more to read while bytes without a line end are left: the file has changed.
        std::size_t want = std::min(read_ahead - have, p.end - base - have);
        if (want == 0 || !ffpread(buffer + have, want, base + have)) {
            p.failed = true;
            return;
        }
        have += want;
    }
}

// Threads kept for reading apart: made when first needed, then kept waiting for the next share
// of work (making a thread costs more than reading a megabyte). Never destroyed: they may still
// wait when the program ends.
class Helpers
{
   public:
    using Work = std::function<void(std::size_t)>;
    // Runs work(i) for every i below count, 0 on the calling thread and the others on helpers
    // (those no helper could be had for after 0, on the calling thread too); returns when all
    // are done.
    void run(std::size_t count, const Work& work);

   private:
    void serve(std::size_t index);

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Work* work_ = nullptr;
    std::size_t round_ = 0;    // counts the runs, so that a helper sees a new one
    std::size_t count_ = 0;    // helpers 1 to count_ - 1 have a share of this run
    std::size_t pending_ = 0;  // of those, the ones not yet done
    std::size_t made_ = 0;     // helpers made, numbered 1 to made_
};

Helpers& helpers()
{
    static Helpers* const h = new Helpers;
    return *h;
}

void Helpers::run(std::size_t count, const Work& work)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (made_ + 1 < count) {
        // Signals stay the main thread's: a helper starts with all of them blocked.
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        while (made_ + 1 < count) {
            try {
                std::thread(&Helpers::serve, this, made_ + 1).detach();
            } catch (const std::system_error&) {
                break;
            }
            ++made_;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    const std::size_t helped = std::min(count - 1, made_);
    work_ = &work;
    count_ = helped + 1;
    pending_ = helped;
    ++round_;
    hold.unlock();
    wake_.notify_all();
    work(0);
    for (std::size_t i = helped + 1; i < count; ++i) work(i);
    hold.lock();
    done_.wait(hold, [this] { return pending_ == 0; });
    work_ = nullptr;
}

void Helpers::serve(std::size_t index)
{
    std::size_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this, seen] { return round_ != seen; });
        seen = round_;
        if (index >= count_)
            continue;
        const Work* work = work_;
        hold.unlock();
        (*work)(index);
        hold.lock();
        if (--pending_ == 0)
            done_.notify_one();
    }
}

// Threads for count bytes read apart, each given at least least_each of them; 0 when reading
// them apart is not worth it (too few bytes, one thread).
std::size_t threads_for(std::size_t count, std::size_t least_each)
{
    if (count < std::max<std::size_t>(read_apart_least, 1))
        return 0;
    int threads =
        read_apart_threads > 0 ? read_apart_threads : std::min(usable_processors(), most_threads);
    std::size_t n = std::min(static_cast<std::size_t>(std::max(threads, 1)),
                             count / std::max<std::size_t>(least_each, 1));
    return n < 2 ? 0 : n;
}

// Takes the pages of [at, at + n) at once where the system can: far cheaper than a fault for
// each page as a read fills them. Only a wish.
void take_pages(char* at, std::size_t n)
{
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto first = reinterpret_cast<std::uintptr_t>(at) & ~(page - 1);
    auto end = reinterpret_cast<std::uintptr_t>(at + n);
    (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)n;
#endif
}

void give_back(const LineRun& run)
{
    LINE* lp = run.first;
    for (long i = 0; i < run.count; ++i) {
        LINE* next = i + 1 < run.count ? lforw(lp) : nullptr;
        line_block_release(lp, line_block_bytes(lcapacity(lp)));
        lp = next;
    }
}

}  // namespace

std::vector<LineRun> read_lines_apart()
{
    std::size_t from = 0;
    bool known = false;
    bool crlf = false;
    if (!ffread_apart_start(&from, &known, &crlf) || !known)
        return {};
    const std::size_t size = ffsize();
    const std::size_t pieces = size > from ? threads_for(size - from, read_apart_least / 2) : 0;
    if (pieces == 0)
        return {};

    std::unique_ptr<char[]> window(new (std::nothrow) char[scan_window]);
    if (window == nullptr)
        return {};
    const std::size_t end = last_line_end(from, size, window.get());
    if (end == none || end - from < pieces)
        return {};
    std::vector<Piece> parts(pieces);
    parts.front().begin = from;
    parts.back().end = end;
    for (std::size_t i = 1; i < pieces; ++i) {
        // The cut is just past the first line end at or after the byte before its equal share,
        // so that a share starting on a line's first byte is cut there.
        std::size_t share = from + (end - from) / pieces * i;
        std::size_t cut =
            line_end_after(share - 1, std::min(end, share - 1 + scan_most), window.get());
        if (cut == none)
            return {};  // lines of megabytes at the cut: read on one after the other
        parts[i - 1].end = parts[i].begin = cut;
    }

    for (Piece& p : parts) {
        // Its arenas set aside: its bytes and a header and rounding for each line, the lines
        // counted in a sample of its start.
        std::size_t bytes = p.end - p.begin;
        std::size_t sample = std::min(bytes, scan_window);
        if (sample == 0 || !ffpread(window.get(), sample, p.begin))
            continue;
        auto lines =
            static_cast<std::size_t>(std::count(window.get(), window.get() + sample, '\n'));
        std::size_t estimate = bytes + (lines + 1) * (bytes / sample) * (sizeof(LINE) + 4);
        line_blocks_provide(p.carving, estimate / LinePool::arena_size + 1);
    }

    // Every thread's buffer taken here: a thread's first allocation would set up a heap of its
    // own, which has the threads wait for each other in the kernel.
    std::unique_ptr<char[]> buffers(new (std::nothrow) char[pieces * read_ahead]);
    if (buffers == nullptr)
        return {};
    helpers().run(pieces, [&parts, crlf, &buffers](std::size_t i) {
        read_piece(parts[i], crlf, buffers.get() + i * read_ahead);
    });

    bool failed = false;
    for (Piece& p : parts) {
        line_blocks_adopt(p.carving);
        failed = failed || p.failed;
    }
    if (failed || !ffresume_at(end)) {
        for (const Piece& p : parts) give_back(p.run);
        return {};
    }
    std::vector<LineRun> runs;
    for (const Piece& p : parts)
        if (p.run.count > 0)
            runs.push_back(p.run);
    return runs;
}

LINE* read_line_apart()
{
    std::size_t from = 0;
    bool known = false;
    bool crlf = false;
    if (!ffread_apart_start(&from, &known, &crlf))
        return nullptr;
    const std::size_t size = ffsize();
    std::size_t threads = size > from ? threads_for(size - from, share_least) : 0;
    if (threads == 0)
        return nullptr;

    // Its end: the first line end of the shares each thread looks through.
    std::vector<std::size_t> ends(threads, none);
    const std::size_t share = (size - from + threads - 1) / threads;
    std::unique_ptr<char[]> windows(new (std::nothrow) char[threads * scan_window]);
    if (windows == nullptr)
        return nullptr;
    helpers().run(threads, [&ends, &windows, from, share, size](std::size_t i) {
        std::size_t begin = from + i * share;
        if (begin < size)
            ends[i] = line_end_after(begin, std::min(size, begin + share),
                                     windows.get() + i * scan_window);
    });
    windows.reset();
    auto found = std::find_if(ends.begin(), ends.end(), [](std::size_t e) { return e != none; });
    if (found == ends.end())
        return nullptr;  // the last line, without line end: read on as such
    const std::size_t end = *found;
    std::size_t length = end - 1 - from;
    bool read = true;
    const bool cr_before = cr_before_line_end(from, end, &read);
    if (!read)
        return nullptr;
    // When this is the file's first line end, it decides whether CR LF are line ends.
    if (cr_before && (!known || crlf))
        --length;
    threads = threads_for(length, share_least);
    if (threads == 0 || length <= static_cast<std::size_t>(FILE_BUFFER_SIZE) ||
        length > static_cast<std::size_t>(INT_MAX))
        return nullptr;

    // Its text, read straight into its block a share for each thread.
    auto* lp =
        static_cast<LINE*>(line_block_allocate(line_block_bytes(static_cast<long long>(length))));
    if (lp == nullptr)
        return nullptr;
    std::vector<char> read_whole(threads, 0);
    const std::size_t part = (length + threads - 1) / threads;
    helpers().run(threads, [&read_whole, lp, from, part, length](std::size_t i) {
        std::size_t begin = std::min(length, i * part);
        std::size_t n = std::min(part, length - begin);
        take_pages(lp->l_text + begin, n);
        read_whole[i] = ffpread(lp->l_text + begin, n, from + begin);
    });
    bool whole = std::all_of(read_whole.begin(), read_whole.end(), [](char ok) { return ok != 0; });
    set_lsize(lp, static_cast<int>(length), static_cast<long long>(length));
    if (!whole || !ffresume_at(end)) {
        line_block_release(lp, line_block_bytes(static_cast<long long>(length)));
        return nullptr;
    }
    ffline_end_seen(cr_before);
    return lp;
}
