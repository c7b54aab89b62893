// What every benchmark needs: a clock, and the editor started headless without a command loop.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts the editor on the batch driver as the editor itself does before its command loop.
// False, with a message naming the benchmark, when it did not start.
inline bool start_editor(const char* bench_name, const BatchOptions& options = BatchOptions{})
{
    batch_install(options);
    batch_set_input("");
    EDINIT(mainbuf);
    VARINIT();
    INITCHARS();
    if (first_screen == nullptr || curwp == nullptr) {
        std::fprintf(stderr, "%s: the editor did not start\n", bench_name);
        return false;
    }
    return true;
}

// Replaces the text of the current buffer by count lines, line i holding text_of(i), linked
// directly for speed; the dot and the top line at the start, no mark, the buffer unchanged.
template <class TextOf>
void fill_current_buffer(long count, TextOf text_of)
{
    curbp->b_flag &= ~BUF_CHANGED;
    BCLEAR(curbp);
    LINE* header = curbp->b_linep;
    for (long i = 0; i < count; ++i) {
        const std::string& text = text_of(i);
        LINE* lp = LALLOC(static_cast<int>(text.size()));
        std::memcpy(lp->l_text, text.data(), text.size());
        set_lforw(lp, header);
        set_lback(lp, lback(header));
        set_lforw(lback(header), lp);
        set_lback(header, lp);
    }
    curwp->w_dotp = curwp->w_linep = lforw(header);
    curwp->w_doto = 0;
    for (int i = 0; i < NMARKS; ++i) curwp->w_markp[i] = nullptr;
    curbp->b_flag &= ~BUF_CHANGED;
}

// Memory of this process: the most it held, and what it holds now (KiB).
inline long peak_rss_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline long current_rss_kib()
{
    long pages_total = 0;
    long pages_resident = 0;
    if (FILE* fp = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(fp, "%ld %ld", &pages_total, &pages_resident) != 2)
            pages_resident = 0;
        std::fclose(fp);
    }
    return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace bench
