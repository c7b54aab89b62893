// A big file's lines read on several threads at once. The file is cut into pieces at line ends,
// each piece read and made into lines on a thread of its own (with line blocks of its own), and
// the pieces' lines handed back in file order. Most of what reading a big file costs (copying
// bytes from the kernel, finding line ends, copying text into lines, the kernel's work on the
// pages that hold them) is then shared among the processors.
#pragma once

#include <cstddef>
#include <vector>

#include "linescan.hpp"
#include "records.hpp"

// Lines read, linked among themselves from first to last (first's back link and last's forward
// link not set).
struct LineRun
{
    LINE* first = nullptr;
    LINE* last = nullptr;
    long count = 0;

    void append(LINE* lp)
    {
        set_lback(lp, last);
        if (last != nullptr)
            set_lforw(last, lp);
        else
            first = lp;
        last = lp;
        ++count;
    }
};

// The line a span of bytes read becomes in a block of line_block_bytes(span.nbytes).
inline LINE* line_of_span(void* block, const LineSpan& span)
{
    auto* lp = static_cast<LINE*>(block);
    set_lsize(lp, span.nbytes, span.nbytes);
    copy_line_text(lp->l_text, span.text, static_cast<std::size_t>(span.nbytes));
    return lp;
}

// Reading apart is worth it from this many bytes not yet read; and it uses at most this many
// threads (0: one for each processor the editor may run on, at most 8). Tests change them.
inline std::size_t read_apart_least = std::size_t{8} << 20;
inline int read_apart_threads = 0;

// The rest of the open file's whole lines, from where the reading stands up to the last line end
// within the size it had when it was opened, read apart as runs in file order; the reading then
// goes on after them (a last line without line end, or bytes added since the opening). Empty,
// with nothing read or changed, when the file is too small, can only be read on (the cipher, a
// failed read) or there is no second processor, and also when reading apart fails (memory runs
// out, a read fails or comes short): the reading then goes on as if it was never tried, and
// meets that failure itself.
std::vector<LineRun> read_lines_apart();

// The next line of the open file when it is longer than the bytes read ahead and long enough to
// gain from it, read apart: its end found by threads each looking through a share of the rest of
// the file, then its text read straight into its block, a share by each thread; the reading then
// goes on after it. Null, with nothing read or changed, when it is not (or is the file's last
// line, without line end), or on any failure.
LINE* read_line_apart();
