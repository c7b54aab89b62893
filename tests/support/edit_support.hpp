// Test support for the editing commands: running a command as the command loop does, placing
// the dot and marks by line index, reading positions back as line indexes, the text of the
// current kill, and the structural checks run after every case.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "region.hpp"

namespace edit {

using Lines = std::vector<std::string>;

// Runs a command the way the command loop does, so that lastflag tells the next one about it.
inline int run(CommandFn fn, int f = FALSE, int n = 1)
{
    thisflag = 0;
    int status = fn(f, n);
    lastflag = thisflag;
    return status;
}

// A position as (text line index, offset); the line count stands for the header line.
struct Pos
{
    int line;
    int off;
    bool operator==(const Pos&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pos& p)
{
    return os << "(" << p.line << ", " << p.off << ")";
}

inline int line_index(LINE* lp)
{
    int index = 0;
    for (LINE* p = lforw(curbp->b_linep); p != lp && p != curbp->b_linep; p = lforw(p)) ++index;
    return index;
}

inline Pos dot()
{
    return {line_index(curwp->w_dotp), curwp->w_doto};
}

inline void set_dot(Pos p)
{
    curwp->w_dotp = nth_line(p.line);
    curwp->w_doto = p.off;
}

inline void set_mark(int k, Pos p)
{
    curwp->w_markp[k] = nth_line(p.line);
    curwp->w_marko[k] = p.off;
}

inline Pos mark(int k)
{
    return {line_index(curwp->w_markp[k]), curwp->w_marko[k]};
}

// The text of the current kill buffer in text order.
inline std::string current_kill()
{
    std::string text;
    for (KILL* kp = kbufh[kill_index]; kp != nullptr; kp = kp->d_next) {
        int start = kp == kbufh[kill_index] ? kskip[kill_index] : 0;
        int end = kp == kbufp[kill_index] ? kused[kill_index] : KBLOCK;
        text.append(kp->d_chunk + start, static_cast<std::size_t>(end - start));
    }
    return text;
}

// A fresh editor holding lines in no mode, dot at pos, kill ring empty, flags of the previous
// command cleared.
inline void fresh(const Lines& lines, Pos pos = {0, 0})
{
    set_text(lines);
    curbp->b_mode = 0;
    CLEAR_RING(FALSE, 1);
    set_dot(pos);
    thisflag = lastflag = 0;
    curgoal = 0;
    take_messages();
}

inline std::string last_message()
{
    auto messages = take_messages();
    return messages.empty() ? std::string() : messages.back();
}

// The line ring and every position are whole.
inline void check_structure()
{
    check_line_ring(curbp);
    check_positions();
}

// One command for the bad-input sweep; input is fed to it when it reads a key or an answer.
struct SweepCommand
{
    const char* name;
    CommandFn fn;
    const char* input = "";
};

// Runs every command at the start, middle and end of a buffer, on an empty buffer and on a
// buffer in VIEW mode, with mark 0 set and unset, without an argument and with 0, -1, 32767
// and -32767. Each run must leave the ring and every position whole; in VIEW mode the text
// must not change. Settings a command may change are put back after each run.
inline void sweep(const std::vector<SweepCommand>& commands)
{
    const Lines text = {"alpha beta", "", "\tgamma (delta) {x}", "last line"};
    struct State
    {
        const char* name;
        Lines text;
        Pos dot;
        bool view;
    };
    const State states[] = {
        {"start", text, {0, 0}, false},      {"middle", text, {2, 3}, false},
        {"end", text, {4, 0}, false},        {"last line end", text, {3, 9}, false},
        {"empty buffer", {}, {0, 0}, false}, {"view mode", text, {2, 3}, true},
    };
    struct Arg
    {
        int f;
        int n;
    };
    const Arg args[] = {{FALSE, 1}, {TRUE, 0}, {TRUE, -1}, {TRUE, 32767}, {TRUE, -32767}};
    for (const SweepCommand& command : commands)
        for (const State& state : states)
            for (const Arg& arg : args)
                for (bool with_mark : {false, true}) {
                    SCOPED_TRACE(std::string(command.name) + " at " + state.name +
                                 " f=" + std::to_string(arg.f) + " n=" + std::to_string(arg.n) +
                                 (with_mark ? " with mark" : " no mark"));
                    fresh(state.text, state.dot);
                    if (with_mark)
                        set_mark(0, state.text.empty() ? Pos{0, 0} : Pos{0, 2});
                    if (state.view)
                        curbp->b_mode |= MODE_VIEW;
                    batch_set_input(command.input);
                    run(command.fn, arg.f, arg.n);
                    check_structure();
                    if (curbp->b_flag & BUF_NARROWED) {
                        WIDEN(FALSE, 1);
                        check_structure();
                    }
                    if (state.view) {
                        EXPECT_EQ(buffer_lines(), state.text);
                    }
                    curbp->b_mode = 0;
                    fillcol = 72;
                    tabsize = 8;
                    stabsize = 0;
                    gmode = 0;
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
}

}  // namespace edit
