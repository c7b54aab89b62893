// The recording terminal: logs each call, forwards it, and emulates a plain terminal grid.
#include "fake_term.hpp"

#include <algorithm>

#include "globals.hpp"
#include "term.hpp"

namespace fake_term {
namespace {

// Stands between the editor and its terminal driver: install copies the term table into under,
// then points nine of its operations at wrappers. Each wrapper appends to log and forwards to
// under, and those that move, write or erase also update the shared row, col and grid. count,
// sent_text and picture read that state back. install has to find the driver's own functions in
// term, because saving the wrappers into under would make them call themselves without end.
TERM under{};  // the driver being recorded
std::vector<Call> log;
std::vector<std::string>
    grid;  // term.t_mrow + 1 rows of term.t_mcol cells; the last is the message line
int row = 0;
int col = 0;

// Built on first use from the sizes term holds at that moment, and kept at that size until install
// empties it.
void ensure_grid()
{
    if (grid.empty())
        grid.assign(static_cast<std::size_t>(term.t_mrow) + 1,
                    std::string(static_cast<std::size_t>(term.t_mcol), ' '));
}

std::string& current_row()
{
    ensure_grid();
    // Rows from t_nrow on all mean the message line: with t_nrow 23 and t_mrow 50, row 23 uses
    // grid[50] while row 5 uses grid[5].
    int r = row >= term.t_nrow ? term.t_mrow : std::clamp(row, 0, term.t_mrow);
    return grid[static_cast<std::size_t>(r)];
}

int r_move(int r, int c)
{
    log.push_back({"move", r, c});
    row = r;
    col = c;
    return under.t_move(r, c);
}

int r_putchar(int c)
{
    log.push_back({"putc", c, 0});
    if (c != 0) {
        std::string& line = current_row();
        if (c == '\b') {
            if (col > 0)
                line[static_cast<std::size_t>(--col)] = ' ';
        } else if (c != '\n' && col >= 0 && col < term.t_mcol) {
            // One byte fills one cell; text past t_mcol is dropped rather than wrapped, and col
            // stays put.
            line[static_cast<std::size_t>(col++)] = static_cast<char>(c);
        }
    }
    return under.t_putchar(c);
}

int r_eeol()
{
    log.push_back({"eeol", row, col});
    std::string& line = current_row();
    if (col >= 0 && col < term.t_mcol)
        std::fill(line.begin() + col, line.end(), ' ');
    return under.t_eeol();
}

int r_eeop()
{
    log.push_back({"eeop", row, col});
    ensure_grid();
    if (row < term.t_nrow) {
        std::string& line = current_row();
        std::fill(line.begin() + std::max(col, 0), line.end(), ' ');
        for (int r = row + 1; r < term.t_mrow; ++r)
            grid[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(term.t_mcol), ' ');
    } else {
        r_eeol();
        // r_eeol logged an entry of its own; dropping it leaves the single eeop entry for this
        // call.
        log.pop_back();
    }
    return under.t_eeop();
}

int r_rev(int state)
{
    log.push_back({"rev", state, 0});
    return under.t_rev(state);
}

int r_setfor(int color)
{
    log.push_back({"setfor", color, 0});
    return under.t_setfor(color);
}

int r_setback(int color)
{
    log.push_back({"setback", color, 0});
    return under.t_setback(color);
}

int r_flush()
{
    log.push_back({"flush", 0, 0});
    return under.t_flush();
}

int r_selscr(SCREEN* sp)
{
    log.push_back({"selscr", 0, 0});
    return under.t_selscr(sp);
}

}  // namespace

void install()
{
    under = term;
    log.clear();
    grid.clear();
    row = col = 0;
    term.t_move = r_move;
    term.t_putchar = r_putchar;
    term.t_eeol = r_eeol;
    term.t_eeop = r_eeop;
    term.t_rev = r_rev;
    term.t_setfor = r_setfor;
    term.t_setback = r_setback;
    term.t_flush = r_flush;
    term.t_selscr = r_selscr;
}

void clear_calls()
{
    log.clear();
}

const std::vector<Call>& calls()
{
    return log;
}

int count(const std::string& op)
{
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const Call& c) { return c.op == op; }));
}

std::string sent_text()
{
    std::string text;
    for (const Call& c : log)
        if (c.op == "putc" && c.a != 0)
            text += static_cast<char>(c.a);
    return text;
}

std::string picture()
{
    ensure_grid();
    std::string text;
    auto add = [&](const std::string& line, int width) {
        std::string cut = line.substr(0, static_cast<std::size_t>(width));
        // For an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased.
        cut.erase(cut.find_last_not_of(' ') + 1);
        text += cut;
        text += '\n';
    };
    for (int r = 0; r < term.t_nrow; ++r) add(grid[static_cast<std::size_t>(r)], term.t_ncol);
    add(grid[static_cast<std::size_t>(term.t_mrow)], 128);
    return text;
}

}  // namespace fake_term
