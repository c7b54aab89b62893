// The per-buffer change log and the undo and redo commands. Undoing a step applies the inverse of
// its records through the line primitives, so that every pane, mark and saved position stays
// valid as with any edit; the primitives record those inverse changes as the step that redoes it.
//
// Recording sits on the path of every keystroke, so it is kept cheap: the records of a log live
// in one vector and their bytes in two growing stores (no allocation per record), a change that
// continues the latest record is folded into it in place, and the common case of a change on
// the line after the one last recorded finds its line number without a walk.
#include "undo.hpp"

#include <cstdlib>
#include <string>
#include <unordered_map>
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
    edits,      // text made of several replacements on one line (recorded as text elsewhere)
};

// A change. Its bytes follow those of the record before it in the stores of its history, so
// a record holds only their lengths (a line holds at most INT_MAX bytes, and merged records
// never hold more than one line did). A change made of several replacements (replace-all on a
// line) keeps all the removed bytes but, of the inserted ones, only the replacements: the rest
// is the same text. Its edits (offsets from the record's) follow in the edit store, then an
// entry holding their number.
struct Record
{
    long line;
    unsigned removed;
    unsigned inserted;
    int off;
    Kind kind;
};

// One step: the records of one command, oldest first, and the dot before them.
struct Step
{
    long serial = 0;  // the command that made it
    long state = 0;   // identity of the text the step leads to
    long dot_line = 0;
    int dot_off = 0;
    std::size_t first = 0;        // absolute index of its first record
    std::size_t removed_at = 0;   // where its removed bytes start
    std::size_t inserted_at = 0;  // where its inserted bytes start
    std::size_t edits_at = 0;     // where its edits start
    std::size_t bytes = 0;
};

// A sequence of steps whose records and bytes follow one another in growing stores. Steps go
// on and come off at the back; the oldest can be dropped from the front, whose storage is
// given back once it is half of the whole. Positions are absolute: counted from the first
// byte (record, step) ever stored, so dropping from the front moves nothing that stays.
class History
{
   public:
    bool empty() const { return step_head_ == steps_.size() + step_base_; }
    std::size_t size() const { return steps_.size() + step_base_ - step_head_; }
    Step& back() { return steps_.back(); }
    std::size_t bytes() const { return bytes_; }

    // A new, empty step at the back.
    void push(long serial, long state, long dot_line, int dot_off)
    {
        steps_.push_back(Step{serial, state, dot_line, dot_off, record_end(), removed_end(),
                              inserted_end(), edits_end(), 0});
    }

    void pop_back()
    {
        const Step& s = steps_.back();
        records_.resize(s.first - record_base_);
        removed_.resize(s.removed_at - removed_base_);
        inserted_.resize(s.inserted_at - inserted_base_);
        edits_.resize(s.edits_at - edits_base_);
        bytes_ -= s.bytes;
        steps_.pop_back();
    }

    // Drops the oldest step; returns the state the text had after it.
    long pop_front()
    {
        const Step& s = steps_[step_head_ - step_base_];
        long state = s.state;
        bytes_ -= s.bytes;
        ++step_head_;
        if (empty())
            clear();
        else if ((step_head_ - step_base_) * 2 > steps_.size())
            compact();
        return state;
    }

    void clear()
    {
        step_base_ += steps_.size();
        step_head_ = step_base_;
        record_base_ = record_end();
        removed_base_ = removed_end();
        inserted_base_ = inserted_end();
        edits_base_ = edits_end();
        steps_.clear();
        records_.clear();
        removed_.clear();
        inserted_.clear();
        edits_.clear();
        bytes_ = 0;
    }

    // Calls visit(record, removed, inserted, edits) for each record of s, the latest step,
    // newest first, while it returns true; returns whether every call did.
    template <typename Visit>
    bool newest_first(const Step& s, Visit visit) const
    {
        const Record* begin = records_.data() + (s.first - record_base_);
        const Record* it = records_.data() + records_.size();
        std::size_t removed_at = removed_.size();
        std::size_t inserted_at = inserted_.size();
        std::size_t edits_at = edits_.size();
        while (it != begin) {
            --it;
            removed_at -= it->removed;
            inserted_at -= it->inserted;
            std::span<const LineEdit> edits;
            if (it->kind == Kind::edits) {
                auto count = static_cast<std::size_t>(edits_[edits_at - 1].off);
                edits_at -= count + 1;
                edits = {edits_.data() + edits_at, count};
            }
            if (!visit(*it, std::string_view(removed_.data() + removed_at, it->removed),
                       std::string_view(inserted_.data() + inserted_at, it->inserted), edits))
                return false;
        }
        return true;
    }

    // The latest record of s, the latest step, or null when it has none.
    Record* last_record(const Step& s)
    {
        return s.first == record_end() ? nullptr : &records_.back();
    }

    void add(
        Step& s, Kind kind, long line, int off, std::string_view removed, std::string_view inserted)
    {
        records_.push_back(Record{line, static_cast<unsigned>(removed.size()),
                                  static_cast<unsigned>(inserted.size()), off, kind});
        removed_.append(removed);
        inserted_.append(inserted);
        count(s, sizeof(Record) + removed.size() + inserted.size());
    }

    // A change of several replacements: inserted is the whole new text, edits in the line's
    // offsets, the first at off.
    void add_edits(Step& s,
                   long line,
                   int off,
                   std::string_view removed,
                   std::string_view inserted,
                   std::span<const LineEdit> edits)
    {
        std::size_t pieces = 0;
        int shift = 0;
        for (const LineEdit& e : edits) {
            auto at = static_cast<std::size_t>(e.off - off + shift);
            inserted_.append(inserted.substr(at, static_cast<std::size_t>(e.inserted)));
            pieces += static_cast<std::size_t>(e.inserted);
            shift += e.inserted - e.removed;
            edits_.push_back(LineEdit{e.off - off, e.removed, e.inserted});
        }
        edits_.push_back(LineEdit{static_cast<int>(edits.size()), 0, 0});
        records_.push_back(Record{line, static_cast<unsigned>(removed.size()),
                                  static_cast<unsigned>(pieces), off, Kind::edits});
        removed_.append(removed);
        count(s, sizeof(Record) + removed.size() + pieces + (edits.size() + 1) * sizeof(LineEdit));
    }

    // Grow the latest record (its bytes are the last of each store).
    void append_removed(Step& s, std::string_view bytes)
    {
        removed_.append(bytes);
        records_.back().removed += static_cast<unsigned>(bytes.size());
        count(s, bytes.size());
    }
    void prepend_removed(Step& s, std::string_view bytes)
    {
        Record& r = records_.back();
        removed_.insert(removed_.size() - r.removed, bytes);
        r.removed += static_cast<unsigned>(bytes.size());
        count(s, bytes.size());
    }
    void append_inserted(Step& s, std::string_view bytes)
    {
        inserted_.append(bytes);
        records_.back().inserted += static_cast<unsigned>(bytes.size());
        count(s, bytes.size());
    }

   private:
    std::size_t record_end() const { return record_base_ + records_.size(); }
    std::size_t removed_end() const { return removed_base_ + removed_.size(); }
    std::size_t inserted_end() const { return inserted_base_ + inserted_.size(); }
    std::size_t edits_end() const { return edits_base_ + edits_.size(); }

    void count(Step& s, std::size_t n)
    {
        s.bytes += n;
        bytes_ += n;
    }

    // Gives back the storage of the steps dropped from the front.
    void compact()
    {
        const Step keep = steps_[step_head_ - step_base_];  // the oldest kept
        steps_.erase(steps_.begin(), steps_.begin() + static_cast<long>(step_head_ - step_base_));
        step_base_ = step_head_;
        records_.erase(records_.begin(),
                       records_.begin() + static_cast<long>(keep.first - record_base_));
        record_base_ = keep.first;
        removed_.erase(0, keep.removed_at - removed_base_);
        removed_base_ = keep.removed_at;
        inserted_.erase(0, keep.inserted_at - inserted_base_);
        inserted_base_ = keep.inserted_at;
        edits_.erase(edits_.begin(),
                     edits_.begin() + static_cast<long>(keep.edits_at - edits_base_));
        edits_base_ = keep.edits_at;
    }

    std::vector<Step> steps_;
    std::vector<Record> records_;
    std::string removed_;
    std::string inserted_;
    std::vector<LineEdit> edits_;
    std::size_t step_base_ = 0;  // absolute index of steps_[0]
    std::size_t step_head_ = 0;  // absolute index of the oldest live step
    std::size_t record_base_ = 0;
    std::size_t removed_base_ = 0;
    std::size_t inserted_base_ = 0;
    std::size_t edits_base_ = 0;
    std::size_t bytes_ = 0;
};

struct Log
{
    History done;                 // oldest first
    History undone;               // the latest undone last
    History* building = nullptr;  // an undo or redo records its inverse into the last step here
    long base_state = 0;          // identity of the text before the oldest step kept
    long saved_state = 0;         // identity of the text on disk
    long skip_serial = -1;        // a command too large to record: its records are not kept
    long hidden_above = 0;        // lines cut off above while narrowed
    bool dropped_told = false;    // the message about dropped steps has been given

    std::size_t bytes() const { return done.bytes() + undone.bytes(); }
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

BUFFER* held = nullptr;  // see undo_hold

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
    LINE* header = curbp->b_linep;
    if (known.bp == curbp && known.lp != nullptr) {
        // Changes mostly go down the buffer (replace-all, a macro run on each line): a short
        // walk on from the known line finds most of them.
        LINE* p = known.lp;
        long k = known.number;
        for (int i = 0; i < 64 && p != header; ++i) {
            p = lforw(p);
            ++k;
            if (p == lp)
                return k;
        }
    }
    Log& log = log_of(curbp);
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

void tell_dropped(Log& log)
{
    if (!log.dropped_told) {
        log.dropped_told = true;
        mlwrite("[Undo log full: oldest changes dropped]");
    }
}

// Keeps the log within its bound: the oldest steps go first; a single step that is larger than
// the bound cannot be undone at all, so it and everything before it are dropped.
void bound(Log& log)
{
    while (log.bytes() > undo_limit && log.done.size() > 1) {
        log.base_state = log.done.pop_front();
        tell_dropped(log);
    }
    if (log.bytes() <= undo_limit)
        return;
    log.done.clear();
    log.undone.clear();
    log.base_state = next_state++;
    log.skip_serial = serial;
    tell_dropped(log);
}

// The step (and its history) the next record of the current buffer goes into, or null when it
// is not kept.
Step* step_for_record(Log& log, LINE* lp, long n, History*& history)
{
    if (log.building != nullptr) {
        history = log.building;
        return &history->back();
    }
    if (log.skip_serial == serial) {
        log.base_state = next_state++;  // the text moves on to a state no step leads back from
        return nullptr;
    }
    history = &log.done;
    if (log.done.empty() || log.done.back().serial != serial) {
        log.undone.clear();
        LINE* dotp = curwp->w_dotp;
        int dot_off = curwp->w_doto;
        if (start.bp == curbp && start.lp != nullptr) {
            dotp = start.lp;
            dot_off = start.off;
        }
        log.done.push(serial, next_state++, dotp == lp ? n : number_of(dotp), dot_off);
    }
    return &log.done.back();
}

// Folds a change into the latest record of the step when it continues it.
bool merge(History& h,
           Step& step,
           Kind kind,
           long line,
           int off,
           std::string_view removed,
           std::string_view inserted)
{
    Record* last = h.last_record(step);
    if (last == nullptr || last->line != line || last->kind != kind)
        return false;
    auto last_end = last->off + static_cast<long>(last->inserted);
    if (kind == Kind::overwrite) {
        if (last_end != off)
            return false;
        h.append_removed(step, removed);
        h.append_inserted(step, inserted);
        return true;
    }
    if (kind != Kind::text)
        return false;
    if (removed.empty() && last_end == off) {  // typing on
        h.append_inserted(step, inserted);
        return true;
    }
    if (last->inserted != 0 || !inserted.empty())
        return false;
    if (last->off == off) {  // deleting forward
        h.append_removed(step, removed);
        return true;
    }
    if (off + static_cast<long>(removed.size()) == last->off) {  // deleting backward
        h.prepend_removed(step, removed);
        last->off = off;
        return true;
    }
    return false;
}

void record(Kind kind,
            LINE* lp,
            int off,
            std::string_view removed,
            std::string_view inserted,
            std::span<const LineEdit> edits = {})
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
    History* history = nullptr;
    Step* step = step_for_record(log, lp, n, history);
    remember_before(log, lp, n);
    if (step == nullptr)
        return;
    if (edits.size() > 1)
        history->add_edits(*step, n, off, removed, inserted, edits);
    else if (!merge(*history, *step, kind, n, off, removed, inserted))
        history->add(*step, kind, n, off, removed, inserted);
    if (log.building == nullptr && log.bytes() > undo_limit)
        bound(log);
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

// Whether the bytes at the dot are text (the dot on a text line).
bool dot_holds(std::string_view text)
{
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    return lp != curbp->b_linep && static_cast<std::size_t>(llength(lp) - off) >= text.size() &&
           std::string_view(lp->l_text + off, text.size()) == text;
}

// Takes back a change of several replacements at the dot: checks that its new text is there
// (the removed text with each edit's replacement in place) and puts the removed text back in
// one change, each replacement undone as an edit of its own.
bool undo_edits(std::string_view removed, std::string_view pieces, std::span<const LineEdit> edits)
{
    LINE* lp = curwp->w_dotp;
    const int start = curwp->w_doto;
    if (lp == curbp->b_linep)
        return false;
    long long length = static_cast<long long>(removed.size());
    for (const LineEdit& e : edits) length += e.inserted - e.removed;
    if (length > llength(lp) - start)
        return false;
    std::string_view now(lp->l_text + start, static_cast<std::size_t>(length));
    std::vector<LineEdit> inverse;
    inverse.reserve(edits.size());
    std::size_t was = 0;  // in removed
    std::size_t at = 0;   // in now
    for (const LineEdit& e : edits) {
        auto kept = static_cast<std::size_t>(e.off) - was;
        auto piece = pieces.substr(0, static_cast<std::size_t>(e.inserted));
        if (now.substr(at, kept) != removed.substr(was, kept) ||
            now.substr(at + kept, piece.size()) != piece)
            return false;
        at += kept;
        inverse.push_back(LineEdit{start + static_cast<int>(at), e.inserted, e.removed});
        at += piece.size();
        was = static_cast<std::size_t>(e.off + e.removed);
        pieces.remove_prefix(piece.size());
    }
    if (now.substr(at) != removed.substr(was))
        return false;
    return LREPLACE(static_cast<long>(length), removed, inverse) == TRUE;
}

// Applies the inverse of r through the primitives, after checking that the text it changed is
// there.
bool apply_inverse(const Record& r,
                   std::string_view removed,
                   std::string_view inserted,
                   std::span<const LineEdit> edits)
{
    if (!go_to(r.line, r.off))
        return false;
    switch (r.kind) {
        case Kind::text:
            return dot_holds(inserted) &&
                   LREPLACE(static_cast<long>(inserted.size()), removed) == TRUE;
        case Kind::edits:
            return undo_edits(removed, inserted, edits);
        case Kind::overwrite:
            if (!dot_holds(inserted))
                return false;
            for (std::size_t i = 0; i < removed.size(); ++i)
                LPUTC(curwp->w_dotp, r.off + static_cast<int>(i),
                      static_cast<unsigned char>(removed[i]));
            return true;
        case Kind::split:
            return LDELETE(1L, FALSE) == TRUE;
        case Kind::join:
            return LNEWLINE() == TRUE;
    }
    return false;
}

// In a narrowed buffer: whether the inverse of every record of step, the latest of h, stays on
// the lines shown.
bool within_narrowing(const Log& log, const History& h, const Step& step)
{
    if (!(curbp->b_flag & BUF_NARROWED))
        return true;
    long first = log.hidden_above;
    long shown = 0;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) ++shown;
    bool below = curbp->b_botline != nullptr;
    return h.newest_first(
        step, [&](const Record& r, std::string_view, std::string_view, std::span<const LineEdit>) {
            long end = first + shown;  // the number of the header
            long n = r.line;
            switch (r.kind) {
                case Kind::text:
                case Kind::overwrite:
                case Kind::edits:
                    return n >= first && n < end;
                case Kind::split:  // joins n and n + 1 again
                    if (n < first || n + 1 > end || (n + 1 == end && below))
                        return false;
                    --shown;
                    return true;
                case Kind::join:  // breaks n again
                    if (n < first || n > end || (n == end && below))
                        return false;
                    ++shown;
                    return true;
            }
            return false;
        });
}

long current_state(History& done, long base_state)
{
    return done.empty() ? base_state : done.back().state;
}

// Undoes (or redoes) the latest step of the current buffer. Returns TRUE, FALSE at the end of
// the log (after saying so) or when the step cannot be applied here.
int one_step(Log& log, bool redo)
{
    History& from = redo ? log.undone : log.done;
    History& to = redo ? log.done : log.undone;
    if (from.empty()) {
        mlwrite(redo ? "[Nothing to redo]" : "[Nothing to undo]");
        return FALSE;
    }
    Step& step = from.back();
    if (!within_narrowing(log, from, step)) {
        mlwrite("%%That change reaches outside the narrowed lines");
        return FALSE;
    }
    // The inverse is recorded as the last step of the other history while the records of this
    // one are read: the two never share storage.
    to.push(-1, step.state, number_of(curwp->w_dotp), curwp->w_doto);
    log.building = &to;
    bool applied = from.newest_first(step, apply_inverse);
    log.building = nullptr;
    if (!applied) {
        // Cannot happen while every change is recorded; keep nothing that could mislead.
        log.done.clear();
        log.undone.clear();
        log.base_state = next_state++;
        mlwrite("%%Undo log does not match the text: log dropped");
        return FALSE;
    }
    long dot_line = step.dot_line;
    int dot_off = step.dot_off;
    from.pop_back();

    go_to(dot_line, dot_off);
    if (current_state(log.done, log.base_state) == log.saved_state)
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

void undo_text(LINE* lp,
               int off,
               std::string_view removed,
               std::string_view inserted,
               std::span<const LineEdit> edits)
{
    record(Kind::text, lp, off, removed, inserted, edits);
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
    if (bp == held)
        return;  // undo_read_back decides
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
    log.saved_state = current_state(log.done, log.base_state);
}

void undo_hold(BUFFER* bp)
{
    held = bp;
}

void undo_read_back(BUFFER* bp, const std::vector<std::string>* old, long dot_line, int dot_off)
{
    held = nullptr;
    if (old == nullptr || !undo_enabled) {
        undo_forget(bp);
        return;
    }
    // The step as the primitives would have made it: every old line deleted from the top
    // (its text, then its line end), then every new line added at the end (a line break,
    // then its text).
    Log& log = log_of(bp);
    if (log.skip_serial == serial) {  // the command is too large to undo already
        log.base_state = next_state++;
        return;
    }
    log.undone.clear();
    if (log.done.empty() || log.done.back().serial != serial)  // else part of a larger step
        log.done.push(serial, next_state++, dot_line, dot_off);
    Step& step = log.done.back();
    const long top = log.hidden_above;
    for (const std::string& line : *old) {
        if (!line.empty())
            log.done.add(step, Kind::text, top, 0, line, {});
        log.done.add(step, Kind::join, top, 0, {}, {});
    }
    long n = top;
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp), ++n) {
        log.done.add(step, Kind::split, n, 0, {}, {});
        if (llength(lp) > 0)
            log.done.add(step, Kind::text, n, 0, {},
                         {lp->l_text, static_cast<std::size_t>(llength(lp))});
    }
    if (log.bytes() > undo_limit)
        bound(log);
}

void undo_narrowed(BUFFER* bp)
{
    if (known.bp == bp)
        forget_known();
    long count = 0;
    if (bp->b_flag & BUF_NARROWED)
        for (LINE* lp = bp->b_topline; lp != nullptr; lp = lforw(lp)) ++count;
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
            return dot_holds(removed) &&
                   LREPLACE(static_cast<long>(removed.size()), inserted) == TRUE;
        case Kind::overwrite:
            if (!dot_holds(removed) || removed.size() != inserted.size())
                return false;
            for (std::size_t i = 0; i < inserted.size(); ++i)
                LPUTC(lp, off + static_cast<int>(i), static_cast<unsigned char>(inserted[i]));
            return true;
        case Kind::split:
            return LNEWLINE() == TRUE;
        case Kind::edits:
            return false;  // never in a journal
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
    return it == logs.end() ? 0 : it->second.bytes();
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
