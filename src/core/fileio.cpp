// The file layer. Reading: a file is a sequence of 8-bit lines separated by LF; when the first
// line end of a file is CR LF, a CR just before an LF belongs to the line end (and the file is
// written back with CR LF), otherwise every CR is data. NUL and Ctrl-Z are ordinary bytes and
// lines have no length limit. Writing: every line gets the terminator, $lterm verbatim when set.
// Opens never wait: FIFOs and devices are opened without blocking and refused for reading.
#include "fileio.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crypt.hpp"
#include "display.hpp"
#include "scope.hpp"
#include "shell.hpp"

namespace {

bool line_end_known = false;  // the first line end of the file being read has been seen
int read_fd = -1;             // descriptor of the file being read
std::size_t read_size = 0;    // its size when it was opened
std::size_t read_pos = 0;     // next unread byte in file_buffer
std::size_t read_len = 0;     // bytes in file_buffer
std::size_t read_from = 0;    // offset in the file of the bytes read next
bool read_failed = false;     // a read from the file failed
bool failure_shown = false;   // a write failure of the open file has already been reported
std::size_t write_used = 0;   // bytes of the file being written waiting in file_buffer
bool write_failed = false;    // a write to the file being written failed
int write_counter = 0;        // lines written until the next busy notice

char reason_text[NSTRING];  // the message of unreadable_reason

// The directory listing of GETFFILE, handed out by GETNFILE.
std::vector<std::string> listing;
std::size_t listing_next = 0;

// Clears O_NONBLOCK again once an open that must not wait has succeeded.
bool make_blocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    return flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

const char* read_refusal(const char* why)
{
    std::snprintf(reason_text, sizeof(reason_text), "[Cannot read file: %s]", why);
    return reason_text;
}

// Grows fline until it holds at least need bytes, keeping its contents; false when that cannot
// be had.
bool grow_line_buffer(std::size_t need)
{
    std::size_t size = static_cast<std::size_t>(flen);
    while (size < need) {
        if (size > INT_MAX / 2)
            return false;
        size *= 2;
    }
    char* bigger = static_cast<char*>(std::realloc(fline, size));
    if (bigger == nullptr)
        return false;
    fline = bigger;
    flen = static_cast<int>(size);
    return true;
}

// Fills file_buffer from the file; false at the end of the file or on an error.
bool refill()
{
    ssize_t got;
    do got = read(read_fd, file_buffer, sizeof(file_buffer));
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        read_failed = read_failed || got < 0;  // an error stays one, whatever a retry gives
        return false;
    }
    read_pos = 0;
    read_len = static_cast<std::size_t>(got);
    read_from += read_len;
    return true;
}

// Sends what waits in file_buffer to the file being written; false (and for good) on an error.
bool flush_written()
{
    const char* at = file_buffer;
    std::size_t left = write_used;
    write_used = 0;
    while (left > 0 && !write_failed) {
        ssize_t put = write(fileno(ffp), at, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            write_failed = true;
            break;
        }
        at += put;
        left -= static_cast<std::size_t>(put);
    }
    return !write_failed;
}

// Adds n bytes to the file being written, through the cipher when cipher is set. Lines are
// gathered in file_buffer and written a buffer at a time rather than through stdio.
bool put_bytes(const char* bytes, std::size_t n, bool cipher)
{
    while (n > 0) {
        if (write_used == sizeof(file_buffer) && !flush_written())
            return false;
        std::size_t take = std::min(n, sizeof(file_buffer) - write_used);
        std::memcpy(file_buffer + write_used, bytes, take);
        if (cipher)
            CRYPT(file_buffer + write_used, static_cast<unsigned>(take));
        write_used += take;
        bytes += take;
        n -= take;
    }
    return !write_failed;
}

// Reads on into file_buffer behind the bytes already there, as far as it has room.
void top_up()
{
    while (read_len < sizeof(file_buffer)) {
        ssize_t got = read(read_fd, file_buffer + read_len, sizeof(file_buffer) - read_len);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            read_failed = read_failed || got < 0;
            return;
        }
        read_len += static_cast<std::size_t>(got);
        read_from += static_cast<std::size_t>(got);
    }
}

// The length of a line's text without the CR of a CR LF line end: the first line end of the file
// decides whether the file has them.
std::size_t without_line_end(const char* text, std::size_t used)
{
    bool cr_before = used > 0 && text[used - 1] == '\r';
    if (!line_end_known) {
        fcrlf = cr_before;
        line_end_known = true;
    }
    return fcrlf && cr_before ? used - 1 : used;
}

// Hands out the line from start to newline in the bytes read ahead, where it lies: the line end
// taken off (a CR before the LF too in a CR LF file), the cipher undone.
void hand_out(char* start, char* newline, const char** text, int* nbytes)
{
    std::size_t used = static_cast<std::size_t>(newline - start);
    read_pos += used + 1;
    used = without_line_end(start, used);
    if (cryptflag)
        CRYPT(start, static_cast<unsigned>(used));
    *text = start;
    *nbytes = static_cast<int>(used);
}

// Takes the next line, however far past the bytes read ahead it runs, into storage from room,
// which is asked for spare bytes beyond the text. *text is null for an empty line if room was
// never asked.
int gather_line(LineRoom room, std::size_t spare, char** text, int* nbytes)
{
    *text = nullptr;
    *nbytes = 0;
    char* store = nullptr;
    std::size_t used = 0;
    bool line_ended = false;
    while (read_pos < read_len || refill()) {
        const char* start = file_buffer + read_pos;
        std::size_t avail = read_len - read_pos;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', avail));
        std::size_t take = newline != nullptr ? static_cast<std::size_t>(newline - start) : avail;
        if (take > static_cast<std::size_t>(INT_MAX) - spare - used)
            return IO_NOMEM;  // no line holds more than INT_MAX bytes
        if (take > 0 || store == nullptr) {
            store = room.grow(room.context, used + take + spare);
            if (store == nullptr)
                return IO_NOMEM;
            std::memcpy(store + used, start, take);
        }
        used += take;
        read_pos += take;
        if (newline != nullptr) {
            ++read_pos;
            line_ended = true;
            break;
        }
    }

    if (line_ended) {
        used = without_line_end(store, used);
    } else {
        if (read_failed) {
            mlwrite("File read error");
            return IO_ERROR;
        }
        if (used == 0)
            return IO_EOF;
        eofflag = TRUE;
    }

    if (cryptflag)
        CRYPT(store, static_cast<unsigned>(used));
    *text = store;
    *nbytes = static_cast<int>(used);
    return IO_OK;
}

// Moves the bytes not yet handed out to the front of file_buffer, making room behind them.
void move_rest_to_front()
{
    std::size_t avail = read_len - read_pos;
    std::memmove(file_buffer, file_buffer + read_pos, avail);
    read_pos = 0;
    read_len = avail;
}

// The whole lines in the bytes read ahead, up to most of them, handed out where they lie.
int lines_ahead(LineSpan* spans, int most)
{
    int n = 0;
    if (!line_end_known) {
        // The first line end decides whether CRs before LFs belong to line ends.
        char* start = file_buffer + read_pos;
        auto* newline = static_cast<char*>(std::memchr(start, '\n', read_len - read_pos));
        if (newline == nullptr)
            return 0;
        hand_out(start, newline, &spans[n].text, &spans[n].nbytes);
        ++n;
    }
    std::size_t used = 0;
    auto cut =
        static_cast<int>(cut_lines(file_buffer + read_pos, read_len - read_pos, fcrlf != FALSE,
                                   spans + n, static_cast<std::size_t>(most - n), &used));
    if (cryptflag) {
        for (int i = n; i < n + cut; ++i)
            CRYPT(file_buffer + (spans[i].text - file_buffer),
                  static_cast<unsigned>(spans[i].nbytes));
    }
    read_pos += used;
    return n + cut;
}

}  // namespace

std::size_t ffsize()
{
    return read_fd >= 0 ? read_size : 0;
}

bool ffread_apart_start(std::size_t* from, bool* known, bool* crlf)
{
    if (read_fd < 0 || fbusy != 1 || eofflag || read_failed || cryptflag)
        return false;
    *from = read_from - (read_len - read_pos);
    *known = line_end_known;
    *crlf = fcrlf != FALSE;
    return true;
}

void ffline_end_seen(bool cr_before)
{
    if (!line_end_known) {
        fcrlf = cr_before;
        line_end_known = true;
    }
}

bool ffpread(char* to, std::size_t n, std::size_t offset)
{
    while (n > 0) {
        ssize_t got = pread(read_fd, to, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::size_t>(got);
    }
    return true;
}

bool ffresume_at(std::size_t offset)
{
    if (lseek(read_fd, static_cast<off_t>(offset), SEEK_SET) == -1)
        return false;
    read_pos = read_len = 0;
    read_from = offset;
    return true;
}

int FFROPEN(const char* fn)
{
    UniqueFd fd{open(fn, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (!fd.valid()) {
        if (errno == ENOENT)
            return IO_NOFILE;
        mlwrite("%s", read_refusal(std::strerror(errno)));
        return IO_ERROR;
    }
    struct stat st;
    const char* refusal = nullptr;
    if (fstat(fd.get(), &st) == -1)
        refusal = read_refusal(std::strerror(errno));
    else if (S_ISDIR(st.st_mode))
        refusal = read_refusal(std::strerror(EISDIR));
    else if (!S_ISREG(st.st_mode))
        refusal = read_refusal("not a regular file");
    else if (!make_blocking(fd.get()))
        refusal = read_refusal(std::strerror(errno));
    if (refusal != nullptr) {
        fd.reset();
        mlwrite("%s", refusal);
        return IO_ERROR;
    }
    ffp = fdopen(fd.get(), "rb");
    if (ffp == nullptr) {
        fd.reset();
        mlwrite("%s", read_refusal(std::strerror(ENOMEM)));
        return IO_ERROR;
    }
    // Read from start to end: the kernel may read ahead further. Only a hint; a refusal is no
    // error.
    (void)posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Lines are cut straight out of file_buffer, so the stream itself is never read.
    read_fd = fd.release();
    read_size = static_cast<std::size_t>(st.st_size);
    read_pos = read_len = read_from = 0;
    read_failed = false;
    fbusy = 1;
    eofflag = FALSE;
    fcrlf = FALSE;
    line_end_known = false;
    return IO_OK;
}

int ffwopen_fd(int fd)
{
    UniqueFd owner{fd};
    ffp = fdopen(fd, "wb");
    if (ffp == nullptr) {
        owner.reset();
        mlwrite("%s", msg_cannot_write);
        return IO_ERROR;
    }
    owner.release();  // the stream owns it now
    fbusy = 2;
    failure_shown = false;
    write_used = 0;
    write_failed = false;
    return IO_OK;
}

int FFWOPEN(const char* fn, const char* mode)
{
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    flags |= mode[0] == 'a' ? O_APPEND : O_TRUNC;
    // Without O_NONBLOCK, opening a FIFO that nobody reads would wait for ever.
    UniqueFd fd{open(fn, flags, 0666)};
    if (!fd.valid() || !make_blocking(fd.get())) {
        fd.reset();
        mlwrite("%s", msg_cannot_write);
        return IO_ERROR;
    }
    return ffwopen_fd(fd.release());
}

int FFCLOSE()
{
    std::free(fline);
    fline = nullptr;
    flen = 0;
    if (ffp == nullptr) {
        fbusy = 0;
        return IO_OK;
    }
    bool ok = true;
    if (fbusy == 2) {
        // The last lines are still gathered here; their failure is a write failure.
        if (!flush_written()) {
            if (!failure_shown)
                mlwrite("Write I/O error");
            failure_shown = true;
            ok = false;
        }
        ok = ok && std::fflush(ffp) == 0 && !std::ferror(ffp);
        // Only a regular file has a disk to flush to; a pipe or terminal answers EINVAL.
        if (ok && fsync(fileno(ffp)) == -1 && errno != EINVAL)
            ok = false;
    }
    if (std::fclose(ffp) != 0)
        ok = false;
    ffp = nullptr;
    read_fd = -1;
    bool already_reported = fbusy == 2 && failure_shown;
    fbusy = 0;
    if (!ok) {
        if (!already_reported)
            mlwrite("Error closing file");
        return IO_ERROR;
    }
    return IO_OK;
}

int ffnextline(const char** text, int* nbytes, LineRoom room)
{
    *text = fline;
    *nbytes = 0;
    if (eofflag)
        return IO_EOF;
    if (read_pos == read_len)
        refill();
    char* start = file_buffer + read_pos;
    std::size_t avail = read_len - read_pos;
    char* newline = avail > 0 ? static_cast<char*>(std::memchr(start, '\n', avail)) : nullptr;
    if (newline == nullptr && read_pos > 0 && avail > 0) {
        // A line cut off by the end of what was read: moved to the front and read on behind it,
        // so that only a line longer than the whole buffer has to be gathered elsewhere.
        move_rest_to_front();
        top_up();
        start = file_buffer;
        newline = static_cast<char*>(std::memchr(start + avail, '\n', read_len - avail));
    }
    if (newline == nullptr) {
        if (room.grow == nullptr) {
            int status = FFGETLINE(nbytes);
            *text = fline;
            return status;
        }
        char* gathered = nullptr;
        int status = gather_line(room, 0, &gathered, nbytes);
        *text = gathered;
        return status;
    }
    hand_out(start, newline, text, nbytes);
    return IO_OK;
}

int ffnextlines(LineSpan* spans, int most)
{
    if (eofflag || most <= 0)
        return 0;
    if (read_pos == read_len && !refill())
        return 0;
    int n = lines_ahead(spans, most);
    if (n == 0 && read_pos > 0) {
        // Only part of a line is left: moved to the front and read on behind it.
        move_rest_to_front();
        top_up();
        n = lines_ahead(spans, most);
    }
    return n;
}

int FFGETLINE(int* nbytes)
{
    *nbytes = 0;
    if (eofflag)
        return IO_EOF;
    // A buffer that grew for a long line is not kept for the next one.
    if (fline != nullptr && flen > FLINE_START) {
        std::free(fline);
        fline = nullptr;
    }
    if (fline == nullptr) {
        fline = static_cast<char*>(std::malloc(FLINE_START));
        if (fline == nullptr) {
            flen = 0;
            return IO_NOMEM;
        }
        flen = FLINE_START;
    }
    char* text = nullptr;
    LineRoom room{[](void*, std::size_t need) { return grow_line_buffer(need) ? fline : nullptr; },
                  nullptr};
    int status = gather_line(room, 1, &text, nbytes);
    if (status == IO_OK)
        fline[*nbytes] = '\0';
    return status;
}

int FFPUTLINE(const char* buf, int nbuf)
{
    // Mostly a plain line with its LF that fits in what is gathered: copied there and done.
    if (nbuf >= 0 && !cryptflag && !fcrlf && lterm[0] == '\0' && !write_failed &&
        static_cast<std::size_t>(nbuf) < sizeof(file_buffer) - write_used) {
        std::memcpy(file_buffer + write_used, buf, static_cast<std::size_t>(nbuf));
        write_used += static_cast<std::size_t>(nbuf);
        file_buffer[write_used++] = '\n';
        if (--write_counter < 0) {
            LONGOP(TRUE);
            write_counter = 10;
        }
        return IO_OK;
    }
    bool ok = nbuf <= 0 || put_bytes(buf, static_cast<std::size_t>(nbuf), cryptflag != FALSE);
    if (lterm[0] != '\0')
        ok = put_bytes(lterm, std::strlen(lterm), false) && ok;
    else if (fcrlf)
        ok = put_bytes("\r\n", 2, false) && ok;
    else if (write_used < sizeof(file_buffer))
        file_buffer[write_used++] = '\n';
    else
        ok = put_bytes("\n", 1, false) && ok;

    if (!ok || write_failed) {
        if (!failure_shown)
            mlwrite("Write I/O error");
        failure_shown = true;
        return IO_ERROR;
    }
    if (--write_counter < 0) {
        LONGOP(TRUE);
        write_counter = 10;
    }
    return IO_OK;
}

int FEXIST(const char* fname)
{
    UniqueFd fd{open(fname, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    return fd.valid() ? TRUE : FALSE;
}

const char* unreadable_reason(const char* fname)
{
    struct stat st;
    if (stat(fname, &st) == -1)
        return errno == ENOENT ? nullptr : read_refusal(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return read_refusal(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return read_refusal("not a regular file");
    if (access(fname, R_OK) == -1)
        return read_refusal(std::strerror(errno));
    return nullptr;
}

const char* GETFFILE(const char* name)
{
    listing.clear();
    listing_next = 0;
    std::string typed(name);
    std::string::size_type slash = typed.rfind('/');
    std::string dirpart = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    std::string pattern = typed.substr(dirpart.size()) + "*";

    DIR* dir = opendir(dirpart.empty() ? "." : dirpart.c_str());
    if (dir == nullptr)
        return nullptr;
    OnScopeEnd close_dir{[dir] { closedir(dir); }};
    while (dirent* entry = readdir(dir)) {
        const char* found = entry->d_name;
        if (std::strcmp(found, ".") == 0 || std::strcmp(found, "..") == 0)
            continue;
        if (fnmatch(pattern.c_str(), found, 0) != 0)
            continue;
        std::string full = dirpart + found;
        struct stat st;
        if (fstatat(dirfd(dir), found, &st, 0) == 0 && S_ISDIR(st.st_mode))
            full += '/';
        listing.push_back(std::move(full));
    }
    std::sort(listing.begin(), listing.end());
    return GETNFILE();
}

const char* GETNFILE()
{
    if (listing_next >= listing.size())
        return nullptr;
    return listing[listing_next++].c_str();
}
