// Journal files and their writer thread, and the recovery offered from a journal left behind.
//
// A journal is named after a hash of its file's full name and the process id, and holds:
//   KAVROWRITE-JOURNAL 1          then the lines
//   pid P / file LEN NAME / size N / mtime S NS / hash H / crypt 0|1 / base LEN
//   the text the changes start from (lines ended by \n), then one record per change:
//   r KIND LINE OFF RLEN ILEN CHECK\n REMOVED INSERTED \n
// CHECK is a hash of the record as stored, so a torn or damaged tail is recognised. In a CRYPT
// buffer every text byte (base and records) goes through the buffer's cipher as one stream.
#include "journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "buffer.hpp"
#include "crypt.hpp"
#include "diskstate.hpp"
#include "display.hpp"
#include "file.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "shell.hpp"
#include "undo.hpp"

namespace {

// parse matches this line byte for byte, newline included, so a journal that starts with anything
// else is rejected as a whole.
constexpr const char* magic = "KAVROWRITE-JOURNAL 1\n";

// Passing an earlier result as h continues that hash, so hashing two pieces in turn gives the hash
// of the pieces joined. The product wraps modulo 2^64. Results are stored in journal names and
// contents, so a change here makes existing journals unfindable or invalid.
std::uint64_t fnv64(std::string_view s, std::uint64_t h = 1469598103934665603ULL)
{
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hex(std::uint64_t v)
{
    // Sixteen zero-padded digits and the terminating null. The fixed width gives every name_prefix
    // the same length.
    char buf[17];
    std::snprintf(buf, sizeof(buf), "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// ---- The writer thread ----

struct Task
{
    // Close the file if it is open, then unlink it; the writer looks at this before create and
    // ignores bytes.
    bool remove = false;
    // Start the file afresh, truncating one of the same name; bytes then holds the header and the
    // base text. With both flags false, bytes is appended.
    bool create = false;
    std::string path;
    std::string bytes;
};

// Guards tasks, busy, stopping and the failure fields, which the editor's thread shares with the
// writer.
std::mutex mu;
std::condition_variable wake;
std::condition_variable idle;
std::deque<Task> tasks;
// A batch has left tasks but is not finished. Without it journal_flush would take an empty queue
// for completed writes.
bool busy = false;
bool stopping = false;
bool failed = false;  // guarded by mu
// The errno of the first failure; meaningful only while failed is set.
int failed_errno = 0;
std::thread* writer = nullptr;  // never destroyed: the process may end with it running
bool told_off = false;          // journaling was turned off and the user told so

// Continues after short writes and retries interrupted ones. A write that returns 0 counts as
// failure, and errno may then be unset, which writer_loop allows for.
bool write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Syncing a file does not by itself make its new directory entry durable, so the directory is
// synced too. This is best effort: a directory that cannot be opened is skipped.
void sync_dir_of(const std::string& path)
{
    std::string dir = path.substr(0, path.rfind('/'));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Takes the whole queue in one swap and does the disk work with mu released, so that enqueue never
// waits for a write or sync. Descriptors stay open between batches in open_files, which belongs to
// this thread alone and needs no lock. After a failure only removals are still carried out.
void writer_loop()
{
    std::unordered_map<std::string, int> open_files;
    std::unique_lock lock(mu);
    for (;;) {
        // The predicate covers spurious wakeups, and lets a stop request through when nothing is
        // queued.
        wake.wait(lock, [] { return stopping || !tasks.empty(); });
        // Typing comes in bursts: gather a little before writing and syncing.
        if (!stopping)
            wake.wait_for(lock, std::chrono::milliseconds(100), [] { return stopping; });
        std::deque<Task> batch;
        batch.swap(tasks);
        bool stop = stopping;
        // Set under the same lock as the swap, so no other thread can see an empty queue with busy
        // still false while the batch is pending.
        busy = true;
        bool broken = failed;
        lock.unlock();

        int error = 0;
        std::vector<int> dirty;
        for (Task& t : batch) {
            auto it = open_files.find(t.path);
            if (t.remove) {
                if (it != open_files.end()) {
                    // The descriptor must leave dirty before it is closed: the system may give the
                    // same number to the next file opened, and the sync below would then hit the
                    // wrong file or a closed one.
                    std::erase(dirty, it->second);
                    ::close(it->second);
                    open_files.erase(it);
                }
                ::unlink(t.path.c_str());
                continue;
            }
            if (broken)
                continue;
            if (it == open_files.end() || t.create) {
                if (it != open_files.end()) {
                    std::erase(dirty, it->second);
                    ::close(it->second);
                    open_files.erase(it);
                }
                // Mode 0600 because a journal holds the user's text. Without O_TRUNC an append
                // task reopens an existing file and adds to its end.
                int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (t.create ? O_TRUNC : 0);
                int fd = ::open(t.path.c_str(), flags, 0600);
                if (fd < 0) {
                    error = errno;
                    broken = true;
                    continue;
                }
                it = open_files.emplace(t.path, fd).first;
                if (t.create)
                    sync_dir_of(t.path);
            }
            if (!write_all(it->second, t.bytes)) {
                // A write that returned 0 may leave errno at 0, so a full disk is reported in that
                // case.
                error = errno != 0 ? errno : ENOSPC;
                broken = true;
                continue;
            }
            dirty.push_back(it->second);
        }
        // Syncing waits until the whole batch is written. After the first failure the remaining
        // syncs are skipped.
        for (int fd : dirty)
            if (!broken && ::fdatasync(fd) != 0) {
                error = errno;
                broken = true;
            }

        lock.lock();
        // Only the first failure is kept; journal_poll picks it up later on the editor's thread,
        // which does the reporting.
        if (broken && !failed) {
            failed = true;
            failed_errno = error;
        }
        busy = false;
        idle.notify_all();
        // Tasks queued while the batch was being written get another pass before the thread ends.
        // As stopping is still set, that pass skips the gathering pause.
        if (stop && tasks.empty())
            break;
    }
    for (auto& [path, fd] : open_files) ::close(fd);
}

// Lets the writer finish what it was given and end; its condition variables must not be
// destroyed at exit while it waits on them.
void stop_writer()
{
    std::thread* thread;
    {
        // The lock is dropped before join, because writer_loop needs mu to finish its last batch;
        // joining with it held would deadlock.
        std::lock_guard lock(mu);
        thread = writer;
        told_off = false;
        if (thread == nullptr)
            return;
        stopping = true;
        wake.notify_one();
    }
    thread->join();
    std::lock_guard lock(mu);
    delete writer;
    writer = nullptr;
    stopping = false;
    failed = false;  // a new writer tries again
}

void flush_at_exit()
{
    stop_writer();
}

// Starts the writer on first use, or again after stop_writer. An append that follows a task for
// the same path is merged into it, even when that task creates the file: its bytes then go out
// right after the header and base. Tasks for one path keep their order.
void enqueue(Task t)
{
    std::lock_guard lock(mu);
    if (writer == nullptr) {
        writer = new std::thread(writer_loop);
        // The writer can be started more than once in a process, but the exit handler is
        // registered once.
        static bool registered = false;
        if (!registered)
            std::atexit(flush_at_exit);
        registered = true;
    }
    if (!t.remove && !t.create && !tasks.empty() && !tasks.back().remove &&
        tasks.back().path == t.path)
        tasks.back().bytes += t.bytes;
    else
        tasks.push_back(std::move(t));
    wake.notify_one();
}

// ---- Journals of this process ----

struct Journal
{
    std::string path;
    std::string fname;
    bool crypt = false;
    std::string key;  // the buffer's key as stored, for the cipher stream
    // Where the cipher stream stands after the last byte enciphered; the next record goes on from
    // here.
    CryptState cipher{};
};

// Keyed by the buffer's address. The writer never touches this map: it gets paths and bytes by way
// of Task, so no lock is needed.
std::unordered_map<BUFFER*, Journal> journals;

std::string state_dir()
{
    // A relative XDG_STATE_HOME is ignored. With HOME=/home/u and no usable XDG value the result
    // is /home/u/.local/state/kavrowrite/recover. An empty result means there is no place for
    // journals.
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return "";
        base = std::string(home) + "/.local/state";
    }
    return base + "/kavrowrite/recover";
}

// Creates the directory (and its parents) with mode 0700; false when it cannot be used.
bool make_dirs(const std::string& dir)
{
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips the leading slash. For /a/b the passes make /a, then, with
        // pos at npos, the whole of /a/b. A component that already exists is fine.
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // An existing directory is accepted only if it belongs to this user; permissions for group and
    // others are then taken away.
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

void turn_off(const char* why)
{
    journal_enabled = false;
    // The message appears once, until stop_writer clears told_off.
    if (!told_off) {
        told_off = true;
        mlwrite("%%Recovery journal cannot be written (%s): journaling is off", why);
    }
}

std::string full_name(const char* fname)
{
    // A relative name is joined to the current directory without any tidying, so a and ./a give
    // different full names, and so different hashes and journals.
    if (fname[0] == '/')
        return fname;
    char cwd[NFILEN];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr)
        return fname;
    return std::string(cwd) + "/" + fname;
}

std::string name_prefix(const std::string& full)
{
    return hex(fnv64(full)) + "-";
}

// Runs text through the journal's cipher stream.
void encipher(Journal& j, std::string& text)
{
    if (!j.crypt || text.empty())
        return;
    // CRYPT works on one global state, so the journal's state is swapped in and the previous one
    // put back; otherwise journaling would disturb other uses of the cipher. Since the stream
    // carries on from call to call, texts must pass through in the order they are stored.
    CryptState outer = crypt_state();
    crypt_set_state(j.cipher);
    CRYPT(text.data(), static_cast<unsigned>(text.size()));
    j.cipher = crypt_state();
    crypt_set_state(outer);
}

// The cipher state keyed by a buffer key as stored, the way a file read or write starts.
CryptState keyed(const std::string& stored)
{
    CryptState outer = crypt_state();
    // CRYPT changes its data in place, so it gets a copy of the key, and the second pass runs over
    // what the first one left. Writing and recovery both start from this sequence; a change to it
    // makes existing enciphered journals unreadable.
    std::string key = stored;
    auto len = static_cast<unsigned>(key.size());
    CRYPT(nullptr, 0);
    CRYPT(key.data(), len);
    CRYPT(nullptr, 0);
    CRYPT(key.data(), len);
    CryptState result = crypt_state();
    crypt_set_state(outer);
    return result;
}

std::string buffer_text(BUFFER* bp)
{
    std::string text;
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp)) {
        text.append(lp->l_text, static_cast<std::size_t>(llength(lp)));
        text += '\n';
    }
    return text;
}

// A buffer's whole text, hidden lines of a narrowed buffer included.
std::string whole_text(BUFFER* bp)
{
    std::string text;
    // The hidden parts are lists ended by null, unlike the visible lines, which circle back to the
    // header line. Every line gets a newline, the last one too: lines ab and c give 5 bytes.
    for (LINE* lp = bp->b_topline; lp != nullptr; lp = lforw(lp)) {
        text.append(lp->l_text, static_cast<std::size_t>(llength(lp)));
        text += '\n';
    }
    text += buffer_text(bp);
    for (LINE* lp = bp->b_botline; lp != nullptr; lp = lforw(lp)) {
        text.append(lp->l_text, static_cast<std::size_t>(llength(lp)));
        text += '\n';
    }
    return text;
}

// Takes a snapshot of the buffer as the base, so the records that follow must describe changes
// made to exactly this text. Returns null after turning journaling off when the directory cannot
// be used.
Journal* start_journal(BUFFER* bp)
{
    std::string dir = state_dir();
    if (dir.empty() || !make_dirs(dir)) {
        turn_off(dir.empty() ? "no home directory" : std::strerror(errno != 0 ? errno : EACCES));
        return nullptr;
    }
    Journal j;
    j.fname = full_name(bp->b_fname);
    // The process id keeps two editors working on the same file from sharing a journal.
    j.path = dir + "/" + name_prefix(j.fname) + std::to_string(::getpid()) + ".kjl";
    j.crypt = (bp->b_mode & MODE_CRYPT) != 0 && bp->b_key[0] != '\0';
    if (j.crypt) {
        j.key = bp->b_key;
        j.cipher = keyed(j.key);
    }
    // Size and time of the file let offer decide later whether it is still the one the changes
    // belong to. A missing file is recorded with size -1.
    DiskState disk;
    if (!disk_known(bp, disk))
        disk = disk_state_of(bp->b_fname);
    std::string base = whole_text(bp);
    std::string header = magic;
    header += "pid " + std::to_string(::getpid()) + "\n";
    header += "file " + std::to_string(j.fname.size()) + " " + j.fname + "\n";
    header += "size " + std::to_string(disk.exists ? disk.size : -1) + "\n";
    header +=
        "mtime " + std::to_string(disk.mtime_sec) + " " + std::to_string(disk.mtime_nsec) + "\n";
    // The hash is taken from the plain text, so it must come before encipher. offer compares it
    // after deciphering, which also exposes a wrong key.
    header += "hash " + hex(fnv64(base)) + "\n";
    header += std::string("crypt ") + (j.crypt ? "1" : "0") + "\n";
    header += "base " + std::to_string(base.size()) + "\n";
    encipher(j, base);
    header += base;
    enqueue(Task{false, true, j.path, std::move(header)});
    return &journals.emplace(bp, std::move(j)).first->second;
}

// ---- Reading a journal back ----

struct Change
{
    int kind;
    long line;
    int off;
    std::string removed;
    std::string inserted;
};

struct Found
{
    std::string path;
    long pid = 0;
    std::string fname;
    long long size = -1;
    long long mtime_sec = 0;
    long mtime_nsec = 0;
    std::string hash;
    bool crypt = false;
    std::string base;             // still enciphered when crypt
    std::vector<Change> changes;  // texts still enciphered when crypt
    bool damaged_tail = false;
    std::time_t written = 0;
};

// A cursor over the journal's bytes.
struct Reader
{
    const std::string& data;
    std::size_t pos = 0;

    bool word(const char* w)
    {
        std::size_t n = std::strlen(w);
        if (data.compare(pos, n, w) != 0)
            return false;
        pos += n;
        return true;
    }
    // Accumulation stops once the value reaches 2^56, so it cannot overflow; digits left over make
    // the caller's next match fail. A lone minus sign is not a number.
    bool number(long long& v)
    {
        std::size_t start = pos;
        bool negative = pos < data.size() && data[pos] == '-';
        if (negative)
            ++pos;
        long long x = 0;
        while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && x < (1LL << 56))
            x = x * 10 + (data[pos++] - '0');
        if (pos == start + (negative ? 1 : 0))
            return false;
        v = negative ? -x : x;
        return true;
    }
    bool token(std::string& s)
    {
        std::size_t start = pos;
        while (pos < data.size() && data[pos] != '\n' && data[pos] != ' ') ++pos;
        s = data.substr(start, pos - start);
        return !s.empty();
    }
    bool bytes(long long n, std::string& s)
    {
        // The length comes from the file, so it is checked against what remains before anything is
        // copied. pos never passes the end, so the subtraction cannot wrap.
        if (n < 0 || static_cast<unsigned long long>(n) > data.size() - pos)
            return false;
        s = data.substr(pos, static_cast<std::size_t>(n));
        pos += static_cast<std::size_t>(n);
        return true;
    }
};

std::string record_check(const std::string& fields, const std::string& payload)
{
    // The payload is hashed as stored, enciphered or not, so parse can tell a torn record without
    // knowing the key.
    return hex(fnv64(payload, fnv64(fields)));
}

// Parses a journal; false when its header is not one.
bool parse(const std::string& data, Found& f)
{
    // The header has to be complete, otherwise nothing is used. A bad record only ends the
    // reading: the records before it are kept and damaged_tail is set.
    Reader r{data};
    long long pid, flen, size, sec, nsec, crypt, blen;
    if (!r.word(magic) || !r.word("pid ") || !r.number(pid) || !r.word("\nfile ") ||
        !r.number(flen) || !r.word(" ") || !r.bytes(flen, f.fname) || !r.word("\nsize ") ||
        !r.number(size) || !r.word("\nmtime ") || !r.number(sec) || !r.word(" ") ||
        !r.number(nsec) || !r.word("\nhash ") || !r.token(f.hash) || !r.word("\ncrypt ") ||
        !r.number(crypt) || !r.word("\nbase ") || !r.number(blen) || !r.word("\n") ||
        !r.bytes(blen, f.base))
        return false;
    f.pid = static_cast<long>(pid);
    f.size = size;
    f.mtime_sec = sec;
    f.mtime_nsec = static_cast<long>(nsec);
    f.crypt = crypt != 0;
    while (r.pos < data.size()) {
        std::size_t start = r.pos;
        long long kind, line, off, rlen, ilen;
        std::string check;
        Change c;
        if (!r.word("r ") || !r.number(kind) || !r.word(" ") || !r.number(line) || !r.word(" ") ||
            !r.number(off) || !r.word(" ") || !r.number(rlen) || !r.word(" ") || !r.number(ilen) ||
            !r.word(" ")) {
            f.damaged_tail = true;
            break;
        }
        // Cuts off the leading "r " and the space before the check. For a record starting "r 1 5 0
        // 0 3 " the position is 12 past start, which leaves the 9 characters "1 5 0 0 3", the
        // string journal_change hashed.
        std::string fields = data.substr(start + 2, r.pos - start - 3);
        // The texts are read by length, not up to a delimiter, so they may contain newlines. The
        // range tests make the narrowing of kind and off below lossless.
        if (!r.token(check) || !r.word("\n") || !r.bytes(rlen, c.removed) ||
            !r.bytes(ilen, c.inserted) || !r.word("\n") ||
            check != record_check(fields, c.removed + c.inserted) || kind < 0 || kind > 3 ||
            line < 0 || off < 0 || off > INT_MAX) {
            f.damaged_tail = true;
            break;
        }
        c.kind = static_cast<int>(kind);
        c.line = static_cast<long>(line);
        c.off = static_cast<int>(off);
        f.changes.push_back(std::move(c));
    }
    return true;
}

bool process_runs(long pid)
{
    // kill takes zero and negative numbers as process groups, so they are ruled out first. Signal
    // 0 only tests for existence, and EPERM means the process exists under another user.
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Fills bp (current, shown in curwp) with text and replays the changes; false when one of them
// does not fit.
bool rebuild(const std::string& base)
{
    std::size_t start = 0;
    while (start < base.size()) {
        // Base "ab\nc\n" gives ab and c; start then equals the size, so the final newline adds no
        // empty line.
        std::size_t end = base.find('\n', start);
        if (end == std::string::npos)
            end = base.size();
        if (ADDLINE(curbp, base.substr(start, end - start).c_str()) != TRUE)
            return false;
        start = end + 1;
    }
    curwp->w_linep = curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_HARD | WIN_MODE;
    return true;
}

bool replay(const std::vector<Change>& changes)
{
    // The changes are applied with no such call between them, because offer counts on a single
    // UNDO to take back a replay that stopped halfway.
    undo_next_command(false);
    for (const Change& c : changes)
        if (!undo_apply(c.kind, c.line, c.off, c.removed, c.inserted))
            return false;
    undo_next_command(false);
    return true;
}

void recover_into_new_buffer(const Found& f,
                             const std::string& base,
                             const std::vector<Change>& changes)
{
    char bname[NBUFN];
    MAKENAME(bname, f.fname.c_str());
    std::string name = bname;
    const std::string suffix = " (recovered)";
    // Shortens the name so that the 12-character suffix always fits whole into NBUFN - 1
    // characters.
    if (name.size() + suffix.size() > NBUFN - 1)
        name.resize(NBUFN - 1 - suffix.size());
    name += suffix;
    char unique[NBUFN];
    std::snprintf(unique, sizeof(unique), "%s", name.c_str());
    UNQNAME(unique);
    BUFFER* bp = BFIND(unique, TRUE, 0);
    if (bp == nullptr || SWBUFFER(bp) != TRUE) {
        mlwrite("%%Cannot create a buffer for the recovered text");
        return;
    }
    // Replaying in the new buffer must not start a journal of its own: it has no file.
    if (!rebuild(base) || !replay(changes)) {
        mlwrite("%%The journal does not fit its text: nothing recovered");
        return;
    }
    // The recovered text exists in no file yet, so the buffer counts as changed. The journal stays
    // on disk after this path.
    curbp->b_flag |= BUF_CHANGED;
    UPMODE();
    mlwrite("[Recovered text is in buffer %s]", unique);
}

void offer(BUFFER* bp, const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link under the journal's name, and the checks below use the
    // open descriptor, so they apply to the very file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    if (st.st_uid != ::getuid()) {
        ::close(fd);
        mlwrite("%%Recovery journal %s belongs to another user: not used", path.c_str());
        return;
    }
    std::string data;
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof(chunk))) > 0)
        data.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);

    Found f;
    f.path = path;
    f.written = st.st_mtim.tv_sec;
    std::string full = full_name(bp->b_fname);
    if (!parse(data, f)) {
        mlwrite("%%Recovery journal %s is damaged: not used", path.c_str());
        return;
    }
    if (f.fname != full || process_runs(f.pid))
        return;  // another file of the same hash, or an editor still at work on it

    std::string base = f.base;
    std::vector<Change> changes = f.changes;
    if (f.crypt) {
        if (!(bp->b_mode & MODE_CRYPT) || bp->b_key[0] == '\0') {
            mlwrite("%%Recovery journal of %s is enciphered: set the key and read it again",
                    full.c_str());
            return;
        }
        Journal j;
        j.crypt = true;
        j.cipher = keyed(bp->b_key);
        // Same order as when writing: the base, then each change's removed and inserted text.
        // journal_change enciphers those two in one run, but two calls in a row continue the same
        // stream.
        encipher(j, base);
        for (Change& c : changes) {
            encipher(j, c.removed);
            encipher(j, c.inserted);
        }
    }
    if (hex(fnv64(base)) != f.hash) {
        mlwrite("%%Recovery journal of %s does not match its key or is damaged: not used",
                full.c_str());
        return;
    }
    if (f.damaged_tail)
        mlwrite("%%Recovery journal of %s is damaged after %d changes", full.c_str(),
                static_cast<int>(changes.size()));

    char when[32];
    std::tm tm{};
    localtime_r(&f.written, &tm);
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &tm);
    std::string prompt = "Recover unsaved changes of " + full + " from " + when;
    if (prompt.size() > NSTRING - 10)
        prompt = "Recover unsaved changes of " + std::string(bp->b_bname) + " from " + when;
    if (MLYESNO(prompt.c_str()) != TRUE)
        return;  // kept until the file is saved

    DiskState disk = disk_state_of(bp->b_fname);
    bool same_file = disk.exists ? f.size == disk.size && f.mtime_sec == disk.mtime_sec &&
                                       f.mtime_nsec == disk.mtime_nsec
                                 : f.size == -1;
    // Changes hold line numbers and offsets into the base, so they are replayed in place only if
    // the file is the recorded one and the unmodified, unnarrowed buffer hashes to the base.
    // Otherwise the base is rebuilt in a buffer of its own.
    bool same_text = same_file && !(bp->b_flag & BUF_CHANGED) &&
                     hex(fnv64(whole_text(bp))) == f.hash && !(bp->b_flag & BUF_NARROWED);
    if (same_text) {
        if (!replay(changes)) {
            // Only a damaged journal gets here: take back what was applied.
            UNDO(FALSE, 1);
            mlwrite("%%The journal does not fit its text: nothing recovered");
            return;
        }
        // The replayed changes went into this process's own journal of the buffer.
        mlwrite("[Recovered %d changes]", static_cast<int>(changes.size()));
        // The old journal is removed only after the whole replay has succeeded.
        enqueue(Task{true, false, path, {}});
        return;
    }
    if (!disk.exists)
        mlwrite("%%%s no longer exists", full.c_str());
    recover_into_new_buffer(f, base, changes);
}

// The journals left for a file: their paths, oldest first.
std::vector<std::string> journals_for(const std::string& full)
{
    std::vector<std::string> found;
    std::string dir = state_dir();
    DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
    // A missing directory simply means there are no journals.
    if (d == nullptr)
        return found;
    std::string prefix = name_prefix(full);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.ends_with(".kjl"))
            found.push_back(dir + "/" + name);
    }
    ::closedir(d);
    return found;
}

}  // namespace

void journal_prepare(BUFFER* bp)
{
    // Does nothing for a buffer without a file name or with a journal already running, so repeated
    // calls are cheap.
    if (!journal_enabled || bp->b_fname[0] == '\0' || journals.contains(bp))
        return;
    // A write failure seen since the last poll turns journaling off here, before a new journal is
    // begun.
    journal_poll();
    if (journal_enabled)
        start_journal(bp);
}

void journal_change(
    BUFFER* bp, int kind, long line, int off, std::string_view removed, std::string_view inserted)
{
    journal_prepare(bp);
    auto it = journals.find(bp);
    // journal_prepare may have started nothing, or just turned journaling off.
    if (it == journals.end() || !journal_enabled)
        return;
    Journal& j = it->second;
    std::string payload(removed);
    payload += inserted;
    encipher(j, payload);
    std::string fields = std::to_string(kind) + " " + std::to_string(line) + " " +
                         std::to_string(off) + " " + std::to_string(removed.size()) + " " +
                         std::to_string(inserted.size());
    std::string rec = "r " + fields + " " + record_check(fields, payload) + "\n" + payload + "\n";
    enqueue(Task{false, false, j.path, std::move(rec)});
}

void journal_discard(BUFFER* bp)
{
    auto it = journals.find(bp);
    if (it != journals.end()) {
        // Queued behind the journal's earlier writes, so the file goes last. A later change starts
        // a new journal under the same name, and its create task comes after this removal.
        enqueue(Task{true, false, it->second.path, {}});
        journals.erase(it);
    }
}

void journal_saved(BUFFER* bp)
{
    journal_discard(bp);
    if (bp->b_fname[0] == '\0')
        return;
    std::string prefix = name_prefix(full_name(bp->b_fname));
    for (const std::string& path : journals_for(full_name(bp->b_fname))) {
        std::string name = path.substr(path.rfind('/') + 1);
        // The name is the prefix, the process id and .kjl; atol stops at the dot, so 4242.kjl
        // gives 4242.
        long pid = std::atol(name.c_str() + prefix.size());
        struct stat st;
        // Once the file is saved, journals left by ended processes are obsolete. Those of editors
        // still running are kept, as are files of other users.
        if (pid != ::getpid() && !process_runs(pid) && ::lstat(path.c_str(), &st) == 0 &&
            st.st_uid == ::getuid())
            enqueue(Task{true, false, path, {}});
    }
}

void journal_offer_recovery(BUFFER* bp)
{
    if (!journal_enabled || bp->b_fname[0] == '\0')
        return;
    for (const std::string& path : journals_for(full_name(bp->b_fname)))
        if (bp == curbp && buffer_exists(bp))
            offer(bp, path);
}

void journal_poll()
{
    bool broke;
    int error;
    {
        // The failure is copied out under the lock, and the message is written after it is
        // released.
        std::lock_guard lock(mu);
        broke = failed;
        error = failed_errno;
    }
    if (broke && journal_enabled)
        turn_off(std::strerror(error));
}

void journal_end()
{
    // An orderly end leaves no journals of this process behind. The writer carries out removals
    // even after a failure, and stop_writer waits for them.
    for (auto& [bp, j] : journals) enqueue(Task{true, false, j.path, {}});
    journals.clear();
    stop_writer();
}

void journal_flush()
{
    std::unique_lock lock(mu);
    if (writer == nullptr)
        return;
    wake.notify_one();
    // The writer's gathering pause still applies, so this can take some 100 ms on top of the
    // writing. It also returns when writes failed: an empty queue does not prove the data reached
    // the disk.
    idle.wait(lock, [] { return tasks.empty() && !busy; });
}

std::string journal_directory()
{
    return state_dir();
}
