// The per-buffer change log and the undo and redo commands. Undoing a step applies the inverse of
// its records through the line primitives, so that every pane, mark and saved position stays
// valid as with any edit; the primitives record those inverse changes as the step that redoes it.
#include "undo.hpp"

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display.hpp"
#include "globals.hpp"
#include "journal.hpp"
#include "line.hpp"
#include "main.hpp"

namespace {

enum class Kind : unsigned char
{
    text,       // removed bytes replaced by inserted ones at (line, off), no line break in either
    overwrite,  // the same, in place: nothing moves
    split,      // a line break put in at (line, off)
    join,       // the line end of line, which then held off bytes, taken out
};

struct Record
{
    Kind kind;
    long line;
    int off;
    std::string removed;
    std::string inserted;
};

// One step: the records of one command, oldest first, and the dot before them.
struct Step
{
    long serial = 0;  // the command that made it
    long state = 0;   // identity of the text the step leads to
    long dot_line = 0;
    int dot_off = 0;
    std::size_t bytes = 0;
    std::deque<Record> records;  // grows without moving what it holds
};

struct Log
{
    std::deque<Step> done;      // oldest first
    std::vector<Step> undone;   // the latest undone last
    Step* building = nullptr;   // the step an undo or redo is recording into
    long base_state = 0;        // identity of the text before the oldest step kept
    long saved_state = 0;       // identity of the text on disk
    long skip_serial = -1;      // a command too large to record: its records are not kept
    long hidden_above = 0;      // lines cut off above while narrowed
    std::size_t bytes = 0;      // held by done, undone and building
    bool dropped_told = false;  // the message about dropped steps has been given
};

std::unordered_map<BUFFER*, Log> logs;
long serial = 1;      // the current command
long next_state = 1;  // identities of texts
int typed_run = 0;    // typed characters in the current run

// Where the last record was made: a line of a buffer and its absolute number, so that the number
// of a nearby line is found by a short walk. Only ever set to a line that the latest change
// cannot have moved (the line before the changed one); invalid when in doubt.
struct Known
{
    BUFFER* bp = nullptr;
    LINE* lp = nullptr;
    long number = 0;
};
Known known;

// The dot when the current command started: a step restores it. Cleared when its line goes.
struct CommandStart
{
    BUFFER* bp = nullptr;
    LINE* lp = nullptr;
    int off = 0;
};
CommandStart start;

constexpr std::size_t record_overhead = sizeof(Record);

// The log of the buffer used last, to spare a lookup per change while typing.
BUFFER* last_bp = nullptr;
Log* last_log = nullptr;

Log& log_of(BUFFER* bp)
{
    if (bp == last_bp)
        return *last_log;
    auto [it, fresh] = logs.try_emplace(bp);
    if (fresh) {
        it->second.base_state = it->second.saved_state = next_state++;
    }
    last_bp = bp;
    last_log = &it->second;
    return it->second;
}

void forget_known()
{
    known = Known{};
}

// The absolute number of lp, a line (or the header) of the current buffer.
long number_of(LINE* lp)
{
    if (known.bp == curbp && known.lp != nullptr) {  // the usual case: the line after the known
        if (lforw(known.lp) == lp && known.lp != curbp->b_linep)
            return known.number + 1;
        if (known.lp == lp)
            return known.number;
    }
    Log& log = log_of(curbp);
    LINE* header = curbp->b_linep;
    // The walk from the top always ends; the walks from the known line often end sooner.
    LINE* top = lforw(header);
    long top_n = log.hidden_above;
    bool from_known = known.bp == curbp && known.lp != nullptr;
    LINE* fwd = known.lp;
    long fwd_n = known.number;
    LINE* back = known.lp;
    long back_n = known.number;
    bool back_live = from_known;
    bool fwd_live = from_known;
    for (;;) {
        if (top == lp)
            return top_n;
        if (top == header)
            break;  // lp is not in the ring: cannot happen
        top = lforw(top);
        ++top_n;
        if (fwd_live) {
            if (fwd == lp)
                return fwd_n;
            if (fwd == header)
                fwd_live = false;
            else {
                fwd = lforw(fwd);
                ++fwd_n;
            }
        }
        if (back_live) {
            if (back == lp)
                return back_n;
            back = lback(back);
            --back_n;
            if (back == header)
                back_live = false;
        }
    }
    return top_n;
}

// The line with absolute number n in the current buffer (the header for the end), or null.
LINE* line_at(long n)
{
    Log& log = log_of(curbp);
    LINE* header = curbp->b_linep;
    if (n < log.hidden_above)
        return nullptr;
    LINE* lp = lforw(header);
    long at = log.hidden_above;
    if (known.bp == curbp && known.lp != nullptr &&
        std::labs(known.number - n) < n - log.hidden_above) {
        lp = known.lp;
        at = known.number;
    }
    while (at < n) {
        if (lp == header)
            return nullptr;
        lp = lforw(lp);
        ++at;
    }
    while (at > n) {
        lp = lback(lp);
        --at;
        if (lp == header)
            return nullptr;
    }
    return lp;
}

// After a change at line number n (lp): the line before it keeps its number.
void remember_before(const Log& log, LINE* lp, long n)
{
    if (n > log.hidden_above)
        known = Known{curbp, lback(lp), n - 1};
    else
        forget_known();
}

void drop_oldest(Log& log)
{
    Step& oldest = log.done.front();
    log.base_state = oldest.state;
    log.bytes -= oldest.bytes;
    log.done.pop_front();
    if (!log.dropped_told) {
        log.dropped_told = true;
        mlwrite("[Undo log full: oldest changes dropped]");
    }
}

// Keeps the log within its bound: the oldest steps go first; a single step that is larger than
// the bound cannot be undone at all, so it and everything before it are dropped.
void bound(Log& log, Step& current)
{
    while (log.bytes > undo_limit && !log.done.empty() && &log.done.front() != &current)
        drop_oldest(log);
    if (log.bytes <= undo_limit)
        return;
    log.done.clear();
    log.undone.clear();
    log.bytes = 0;
    log.base_state = next_state++;
    log.skip_serial = serial;
    if (!log.dropped_told) {
        log.dropped_told = true;
        mlwrite("[Undo log full: oldest changes dropped]");
    }
}

// The step the next record of the current buffer goes into, or null when it is not kept.
Step* step_for_record(Log& log, LINE* lp, long n)
{
    if (log.building != nullptr)
        return log.building;
    if (log.skip_serial == serial) {
        log.base_state = next_state++;  // the text moves on to a state no step leads back from
        return nullptr;
    }
    if (log.done.empty() || log.done.back().serial != serial) {
        for (const Step& s : log.undone) log.bytes -= s.bytes;
        log.undone.clear();
        Step step;
        step.serial = serial;
        step.state = next_state++;
        LINE* dotp = curwp->w_dotp;
        step.dot_off = curwp->w_doto;
        if (start.bp == curbp && start.lp != nullptr) {
            dotp = start.lp;
            step.dot_off = start.off;
        }
        step.dot_line = dotp == lp ? n : number_of(dotp);
        log.done.push_back(std::move(step));
    }
    return &log.done.back();
}

// Folds r into the last record of the step when one change continues the other.
bool merge(
    Step& step, Kind kind, long line, int off, std::string_view removed, std::string_view inserted)
{
    if (step.records.empty())
        return false;
    Record& last = step.records.back();
    if (last.line != line || last.kind != kind)
        return false;
    auto last_end = last.off + static_cast<long>(last.inserted.size());
    if (kind == Kind::overwrite) {
        if (last_end != off)
            return false;
        last.removed += removed;
        last.inserted += inserted;
        return true;
    }
    if (kind != Kind::text)
        return false;
    if (removed.empty() && last_end == off) {  // typing on
        last.inserted += inserted;
        return true;
    }
    if (!last.inserted.empty() || !inserted.empty())
        return false;
    if (last.off == off) {  // deleting forward
        last.removed += removed;
        return true;
    }
    if (off + static_cast<long>(removed.size()) == last.off) {  // deleting backward
        last.removed.insert(0, removed);
        last.off = off;
        return true;
    }
    return false;
}

void record(Kind kind, LINE* lp, int off, std::string_view removed, std::string_view inserted)
{
    if (!undo_enabled && !journal_enabled) {
        forget_known();
        return;
    }
    long n = number_of(lp);
    if (journal_enabled)
        journal_change(curbp, static_cast<int>(kind), n, off, removed, inserted);
    Log& log = log_of(curbp);
    if (!undo_enabled) {
        remember_before(log, lp, n);
        return;
    }
    Step* step = step_for_record(log, lp, n);
    remember_before(log, lp, n);
    if (step == nullptr)
        return;
    std::size_t size = removed.size() + inserted.size();
    if (!merge(*step, kind, n, off, removed, inserted)) {
        step->records.push_back(Record{kind, n, off, std::string(removed), std::string(inserted)});
        size += record_overhead;
    }
    step->bytes += size;
    log.bytes += size;
    if (log.building == nullptr)
        bound(log, *step);
}

// Puts the dot of curwp at (n, off); false when that place is not in the current buffer's ring.
bool go_to(long n, int off)
{
    LINE* lp = line_at(n);
    if (lp == nullptr || off > llength(lp) || off < 0)
        return false;
    curwp->w_dotp = lp;
    curwp->w_doto = off;
    curwp->w_flag |= WIN_MOVE;
    return true;
}

// Applies the inverse of r through the primitives.
bool apply_inverse(const Record& r)
{
    if (!go_to(r.line, r.off))
        return false;
    switch (r.kind) {
        case Kind::text:
            if (!r.inserted.empty() && LDELETE(static_cast<long>(r.inserted.size()), FALSE) != TRUE)
                return false;
            for (char c : r.removed)
                if (LINSERT(1, static_cast<unsigned char>(c)) != TRUE)
                    return false;
            return true;
        case Kind::overwrite: {
            LINE* lp = curwp->w_dotp;
            if (r.off + static_cast<long>(r.removed.size()) > llength(lp))
                return false;
            for (std::size_t i = 0; i < r.removed.size(); ++i)
                LPUTC(lp, r.off + static_cast<int>(i), static_cast<unsigned char>(r.removed[i]));
            return true;
        }
        case Kind::split:
            return LDELETE(1L, FALSE) == TRUE;
        case Kind::join:
            return LNEWLINE() == TRUE;
    }
    return false;
}

// In a narrowed buffer: whether the inverse of every record of step stays on the lines shown.
bool within_narrowing(const Log& log, const Step& step)
{
    if (!(curbp->b_flag & BUF_NARROWED))
        return true;
    long first = log.hidden_above;
    long shown = 0;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) ++shown;
    bool below = curbp->b_botline != nullptr;
    for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
        long end = first + shown;  // the number of the header
        long n = it->line;
        switch (it->kind) {
            case Kind::text:
            case Kind::overwrite:
                if (n < first || n >= end)
                    return false;
                break;
            case Kind::split:  // joins n and n + 1 again
                if (n < first || n + 1 > end || (n + 1 == end && below))
                    return false;
                --shown;
                break;
            case Kind::join:  // breaks n again
                if (n < first || n > end || (n == end && below))
                    return false;
                ++shown;
                break;
        }
    }
    return true;
}

long current_state(const Log& log)
{
    return log.done.empty() ? log.base_state : log.done.back().state;
}

// Undoes (or redoes) the latest step of the current buffer. Returns TRUE, FALSE at the end of
// the log (after saying so) or when the step cannot be applied here.
int one_step(Log& log, bool redo)
{
    bool empty = redo ? log.undone.empty() : log.done.empty();
    if (empty) {
        mlwrite(redo ? "[Nothing to redo]" : "[Nothing to undo]");
        return FALSE;
    }
    Step& from = redo ? log.undone.back() : log.done.back();
    if (!within_narrowing(log, from)) {
        mlwrite("%%That change reaches outside the narrowed lines");
        return FALSE;
    }
    Step step = std::move(from);
    if (redo)
        log.undone.pop_back();
    else
        log.done.pop_back();
    log.bytes -= step.bytes;

    Step inverse;
    inverse.serial = -1;
    inverse.state = step.state;
    inverse.dot_line = number_of(curwp->w_dotp);
    inverse.dot_off = curwp->w_doto;
    log.building = &inverse;
    bool applied = true;
    for (auto it = step.records.rbegin(); applied && it != step.records.rend(); ++it)
        applied = apply_inverse(*it);
    log.building = nullptr;
    if (!applied) {
        // Cannot happen while every change is recorded; keep nothing that could mislead.
        log.done.clear();
        log.undone.clear();
        log.bytes = 0;
        log.base_state = next_state++;
        mlwrite("%%Undo log does not match the text: log dropped");
        return FALSE;
    }
    if (redo)
        log.done.push_back(std::move(inverse));
    else
        log.undone.push_back(std::move(inverse));
    log.bytes += (redo ? log.done.back() : log.undone.back()).bytes;

    go_to(step.dot_line, step.dot_off);
    if (current_state(log) == log.saved_state)
        curbp->b_flag &= ~BUF_CHANGED;
    else
        curbp->b_flag |= BUF_CHANGED;
    UPMODE();
    return TRUE;
}

int steps_command(int n, bool redo)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    if (n < 0) {
        n = -n;
        redo = !redo;
    }
    ++serial;  // a command in progress ends its step before it is undone
    typed_run = 0;
    Log& log = log_of(curbp);
    int status = TRUE;
    for (int i = 0; i < n && status == TRUE; ++i) status = one_step(log, redo);
    ++serial;
    return status;
}

}  // namespace

void undo_text(LINE* lp, int off, std::string_view removed, std::string_view inserted)
{
    record(Kind::text, lp, off, removed, inserted);
}

void undo_overwrite(LINE* lp, int off, int old_c, int new_c)
{
    char before = static_cast<char>(old_c);
    char after = static_cast<char>(new_c);
    record(Kind::overwrite, lp, off, std::string_view(&before, 1), std::string_view(&after, 1));
}

void undo_split(LINE* lp, int off)
{
    record(Kind::split, lp, off, {}, {});
}

void undo_join(LINE* lp, int off)
{
    record(Kind::join, lp, off, {}, {});
}

void undo_line_added(LINE* lp)
{
    // Recorded as the line break that made room for it and then its text.
    if (!undo_enabled && !journal_enabled) {
        forget_known();
        return;
    }
    record(Kind::split, lp, 0, {}, {});
    record(Kind::text, lp, 0, {},
           std::string_view(lp->l_text, static_cast<std::size_t>(llength(lp))));
}

void undo_line_gone(LINE* lp)
{
    if (known.lp == lp)
        forget_known();
    if (start.lp == lp)
        start = CommandStart{};
}

void undo_forget(BUFFER* bp)
{
    journal_discard(bp);
    if (known.bp == bp)
        forget_known();
    if (start.bp == bp)
        start = CommandStart{};
    auto it = logs.find(bp);
    if (it == logs.end())
        return;
    Log& log = it->second;
    log = Log{};
    log.base_state = log.saved_state = next_state++;
}

void undo_free(BUFFER* bp)
{
    if (last_bp == bp)
        last_bp = nullptr;
    journal_discard(bp);
    if (known.bp == bp)
        forget_known();
    if (start.bp == bp)
        start = CommandStart{};
    logs.erase(bp);
}

void undo_saved(BUFFER* bp)
{
    journal_saved(bp);
    Log& log = log_of(bp);
    log.saved_state = current_state(log);
}

void undo_narrowed(BUFFER* bp)
{
    if (known.bp == bp)
        forget_known();
    long count = 0;
    if (bp->b_flag & BUF_NARROWED)
        for (LINE* lp = bp->b_topline; lp != nullptr; lp = lp->l_fp) ++count;
    log_of(bp).hidden_above = count;
}

void undo_next_command(bool typed_character)
{
    if (kbdmode == KBD_PLAY)
        return;
    if (typed_character && typed_run > 0 && typed_run < 20) {
        ++typed_run;
        return;
    }
    ++serial;
    typed_run = typed_character ? 1 : 0;
    start = CommandStart{curbp, curwp->w_dotp, curwp->w_doto};
}

bool undo_apply(int kind, long line, int off, std::string_view removed, std::string_view inserted)
{
    if (kind < 0 || kind > 3 || !go_to(line, off))
        return false;
    LINE* lp = curwp->w_dotp;
    switch (static_cast<Kind>(kind)) {
        case Kind::text:
        case Kind::overwrite: {
            if (lp == curbp->b_linep ||
                static_cast<std::size_t>(llength(lp) - off) < removed.size() ||
                std::string_view(lp->l_text + off, removed.size()) != removed)
                return false;
            if (static_cast<Kind>(kind) == Kind::overwrite) {
                if (removed.size() != inserted.size())
                    return false;
                for (std::size_t i = 0; i < inserted.size(); ++i)
                    LPUTC(lp, off + static_cast<int>(i), static_cast<unsigned char>(inserted[i]));
                return true;
            }
            if (!removed.empty() && LDELETE(static_cast<long>(removed.size()), FALSE) != TRUE)
                return false;
            for (char c : inserted)
                if (LINSERT(1, static_cast<unsigned char>(c)) != TRUE)
                    return false;
            return true;
        }
        case Kind::split:
            return LNEWLINE() == TRUE;
        case Kind::join:
            if (lp == curbp->b_linep || off != llength(lp) ||
                (lforw(lp) == curbp->b_linep && llength(lp) > 0))
                return false;
            return LDELETE(1L, FALSE) == TRUE;
    }
    return false;
}

std::size_t undo_log_bytes(BUFFER* bp)
{
    auto it = logs.find(bp);
    return it == logs.end() ? 0 : it->second.bytes;
}

int undo_steps(BUFFER* bp, bool redo)
{
    auto it = logs.find(bp);
    if (it == logs.end())
        return 0;
    return static_cast<int>(redo ? it->second.undone.size() : it->second.done.size());
}

int UNDO(int /*f*/, int n)
{
    return steps_command(n, false);
}

int REDO(int /*f*/, int n)
{
    return steps_command(n, true);
}
