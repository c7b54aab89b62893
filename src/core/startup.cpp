// The support-file search (start-up file, macro files, help text), running the start-up file,
// and the help command. A start-up file found in a directory other people may control (the
// working directory, a PATH entry) runs only when it is the user's own and nobody else can
// change it, since running it runs its commands.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bind.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "file.hpp"
#include "globals.hpp"
#include "main.hpp"
#include "window.hpp"

#ifndef KAVRO_DATADIR
#define KAVRO_DATADIR "/usr/local/share/kavrowrite"
#endif

namespace {

// Where the search found a file: the first two are trusted like the user's own files.
enum class FoundIn
{
    home,       // the user's home directory
    data,       // the program's own or installed data directories
    named,      // the name held a directory part and was used as given
    untrusted,  // the working directory or a PATH entry
};

char fspec[NFILEN];  // the last name the search built; FLOOK returns it

// An existing file that can be read (a directory of that name does not count).
bool readable_file(const char* name)
{
    struct stat st;
    if (stat(name, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    std::FILE* fp = std::fopen(name, "rb");
    if (fp == nullptr)
        return false;
    std::fclose(fp);
    return true;
}

// dir + "/" (unless dir is empty or ends in "/") + name into fspec, when it fits and exists.
bool try_candidate(const std::string& dir, const char* fname)
{
    std::string name = dir;
    if (!name.empty() && name.back() != '/')
        name += '/';
    name += fname;
    if (name.size() >= sizeof(fspec))
        return false;  // a name the buffer cannot hold is skipped, never cut
    if (!readable_file(name.c_str()))
        return false;
    BYTECOPY(fspec, name.c_str(), sizeof(fspec) - 1);
    return true;
}

char* search_file(const char* fname, int hflag, FoundIn& where)
{
    if (std::strchr(fname, '/') != nullptr) {
        where = FoundIn::named;
        return try_candidate("", fname) ? fspec : nullptr;
    }
    if (hflag) {
        const char* home = std::getenv("HOME");
        where = FoundIn::home;
        if (home != nullptr && home[0] != '\0' && try_candidate(home, fname))
            return fspec;
    }
    where = FoundIn::untrusted;
    if (try_candidate("", fname))
        return fspec;
    if (const char* path = std::getenv("PATH")) {
        std::string entries = path;
        std::size_t start = 0;
        while (start <= entries.size()) {
            std::size_t end = entries.find(':', start);
            if (end == std::string::npos)
                end = entries.size();
            std::string entry = entries.substr(start, end - start);
            if (!entry.empty() && try_candidate(entry, fname))
                return fspec;
            start = end + 1;
        }
    }
    where = FoundIn::data;
    // The program's own files first (beside it, the build tree's data/, its installation's
    // share directory), so that the files of another installation never stand in for them.
    std::string exe_dir = program_dir();
    std::string data_dirs[] = {exe_dir,
                               exe_dir.empty() ? "" : exe_dir + "/data/",
                               exe_dir.empty() ? "" : exe_dir + "/../share/kavrowrite/",
                               KAVRO_DATADIR,
                               "/usr/local/share/kavrowrite/",
                               "/usr/share/kavrowrite/"};
    for (const std::string& dir : data_dirs)
        if (!dir.empty() && try_candidate(dir, fname))
            return fspec;
    return nullptr;
}

// The file belongs to the user and nobody else may write it; otherwise says why not.
const char* distrust_reason(const char* name)
{
    struct stat st;
    if (stat(name, &st) != 0)
        return "cannot be checked";
    if (st.st_uid != geteuid())
        return "not owned by you";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "writable by others";
    return nullptr;
}

}  // namespace

char* FLOOK(const char* fname, int hflag)
{
    FoundIn where;
    return search_file(fname, hflag, where);
}

int STARTUP(const char* sfname)
{
    bool default_file = sfname[0] == '\0';
    std::string name = default_file ? "kavro.rc" : sfname;
    FoundIn where = FoundIn::named;
    char* found = nullptr;
    if (name.find('.') == std::string::npos) {
        // A bare name stands for a macro file; a file of exactly that name comes next.
        std::string with_type = name + ".cmd";
        found = search_file(with_type.c_str(), TRUE, where);
    }
    if (found == nullptr)
        found = search_file(name.c_str(), TRUE, where);
    if (found == nullptr)
        return TRUE;  // a missing start-up file is no error

    std::string path = found;  // the script may search again and overwrite fspec
    if (default_file && where == FoundIn::untrusted) {
        if (const char* reason = distrust_reason(path.c_str())) {
            mlwrite("[Not running %s: %s]", path.c_str(), reason);
            return FALSE;
        }
    }
    return DOFILE(path.c_str());
}

int HELP(int /*f*/, int /*n*/)
{
    BUFFER* bp = BFIND("kavro.hlp", FALSE, 0);
    std::string fname;
    if (bp == nullptr) {
        char* found = FLOOK("kavro.hlp", FALSE);
        if (found == nullptr) {
            mlwrite("[Help file is not online]");
            return FALSE;
        }
        fname = found;
    }
    if (SPLITWIND(FALSE, 1) != TRUE)
        return FALSE;
    if (bp != nullptr) {
        if (SWBUFFER(bp) != TRUE)
            return FALSE;
    } else if (GETFILE(fname.c_str(), FALSE) != TRUE) {
        return FALSE;
    }
    curbp->b_mode |= MODE_VIEW;
    curbp->b_flag |= BUF_INVISIBLE;
    UPMODE();
    return TRUE;
}

std::string program_dir()
{
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (len <= 0)
        return "";
    exe[len] = '\0';
    char* slash = std::strrchr(exe, '/');
    if (slash == nullptr)
        return "";
    *slash = '\0';
    return exe;
}
