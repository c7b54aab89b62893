// Reading apart. The main thread finds where the pieces are cut (the line end nearest each
// equal share of the bytes) and reads the first piece itself; each other piece has a thread that
// reads it with pread into a read-ahead of its own, cuts it into lines and carves their blocks
// from arenas of its own. Only when every piece has been read whole are the lines handed back:
// anything short (memory, a read error, a file changed under the reading) gives all of them back
// and leaves the reading where it stood.
#include "readapart.hpp"

#include <sched.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "fileio.hpp"
#include "linepool.hpp"
#include "linescan.hpp"

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);
constexpr std::size_t read_ahead = std::size_t{1} << 17;   // each piece's buffer
constexpr std::size_t scan_window = std::size_t{1} << 16;  // bytes looked at at once for a cut
constexpr std::size_t scan_most = std::size_t{1} << 20;    // how far a cut looks for a line end
constexpr int most_threads = 8;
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

void append(LineRun& run, LINE* lp)
{
    set_lback(lp, run.last);
    if (run.last != nullptr)
        set_lforw(run.last, lp);
    else
        run.first = lp;
    run.last = lp;
    ++run.count;
}

// The lines of spans[0, n) made and added to the piece's run; false when memory ran out (the
// lines made so far are in the run).
bool make_lines(Piece& p, const LineSpan* spans, std::size_t n)
{
    std::size_t sizes[lines_at_once];
    void* blocks[lines_at_once];
    for (std::size_t i = 0; i < n; ++i) sizes[i] = line_block_bytes(spans[i].nbytes);
    std::size_t got = line_blocks_carve_apart(p.carving, n, sizes, blocks);
    for (std::size_t i = 0; i < got; ++i) {
        auto* lp = static_cast<LINE*>(blocks[i]);
        set_lsize(lp, spans[i].nbytes, spans[i].nbytes);
        copy_line_text(lp->l_text, spans[i].text, static_cast<std::size_t>(spans[i].nbytes));
        append(p.run, lp);
    }
    return got == n;
}

// A line starting at at that is longer than the read-ahead: its end found first, then its text
// read straight into a block of its size. *after is set just past its line end.
bool read_long_line(Piece& p, bool crlf, std::size_t at, std::size_t* after, char* window)
{
    std::size_t end = line_end_after(at, p.end, window);
    if (end == none)
        return false;
    std::size_t length = end - 1 - at;
    if (crlf && length > 0) {
        char last;
        if (!ffpread(&last, 1, end - 2))
            return false;
        if (last == '\r')
            --length;
    }
    if (length > static_cast<std::size_t>(INT_MAX))
        return false;  // no line holds that much: the reading on says so
    std::size_t size = line_block_bytes(static_cast<long long>(length));
    void* block;
    if (line_blocks_carve_apart(p.carving, 1, &size, &block) != 1)
        return false;
    auto* lp = static_cast<LINE*>(block);
    set_lsize(lp, static_cast<int>(length), static_cast<long long>(length));
    append(p.run, lp);
    *after = end;
    return ffpread(lp->l_text, length, at);
}

// Reads the whole lines of [p.begin, p.end) into p.run; p.failed when that could not be done.
void read_piece(Piece& p, bool crlf)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[read_ahead]);
    if (buffer == nullptr) {
        p.failed = true;
        return;
    }
    LineSpan spans[lines_at_once];
    std::size_t base = p.begin;  // offset of buffer[0] in the file
    std::size_t start = 0;       // the bytes not yet made lines are [start, have)
    std::size_t have = 0;
    while (base + start < p.end) {
        if (start < have) {
            std::size_t used = 0;
            std::size_t n =
                cut_lines(buffer.get() + start, have - start, crlf, spans, lines_at_once, &used);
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
        std::memmove(buffer.get(), buffer.get() + start, have - start);
        base += start;
        have -= start;
        start = 0;
        if (have == read_ahead) {
            if (!read_long_line(p, crlf, base, &base, buffer.get())) {
                p.failed = true;
                return;
            }
            have = 0;
            continue;
        }
        // Nothing more to read while bytes without a line end are left: the file has changed.
        std::size_t want = std::min(read_ahead - have, p.end - base - have);
        if (want == 0 || !ffpread(buffer.get() + have, want, base + have)) {
            p.failed = true;
            return;
        }
        have += want;
    }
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
    bool crlf = false;
    if (!ffread_apart_start(&from, &crlf))
        return {};
    const std::size_t size = ffsize();
    if (size <= from || size - from < std::max<std::size_t>(read_apart_least, 1))
        return {};
    int threads =
        read_apart_threads > 0 ? read_apart_threads : std::min(usable_processors(), most_threads);
    const std::size_t piece_least = std::max<std::size_t>(read_apart_least / 2, 1);
    const std::size_t pieces =
        std::min(static_cast<std::size_t>(std::max(threads, 1)), (size - from) / piece_least);
    if (pieces < 2)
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

    std::vector<std::thread> helpers;
    std::vector<Piece*> left;  // pieces no thread could be had for: read here after the first
    helpers.reserve(pieces - 1);
    for (std::size_t i = 1; i < pieces; ++i) {
        try {
            helpers.emplace_back(read_piece, std::ref(parts[i]), crlf);
        } catch (const std::system_error&) {
            left.push_back(&parts[i]);
        }
    }
    read_piece(parts.front(), crlf);
    for (Piece* p : left) read_piece(*p, crlf);
    for (std::thread& helper : helpers) helper.join();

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
