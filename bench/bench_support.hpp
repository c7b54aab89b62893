// What every benchmark needs: a clock, and the editor started headless without a command loop.
#pragma once

#include <chrono>
#include <cstdio>

#include "batch/batch.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "globals.hpp"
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

}  // namespace bench
