// Name prompts with completion: command and buffer names extended to the longest prefix their
// candidates share, the "[Completion list]" pop-up of candidates, and file names completed from
// the directory they name.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bind.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "term.hpp"
#include "utf8.hpp"
#include "window.hpp"

namespace {

// The answer of COMPLETE: valid until the next call. One byte more than the longest answer, so
// that a completion that runs to the limit still ends in a NUL.
char answer[NSTRING + 1];

// The candidates of a kind, in table or buffer-list order.
std::vector<const char*> candidates_of(CompleteKind kind)
{
    std::vector<const char*> names_found;
    switch (kind) {
        case CompleteKind::command:
            for (int i = 0; names[i].n_func != nullptr; ++i) names_found.push_back(names[i].n_name);
            break;
        case CompleteKind::buffer:
            for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp)
                names_found.push_back(bp->b_bname);
            break;
    }
    return names_found;
}

bool starts_with(const char* name, const char* typed, int len)
{
    return std::strncmp(name, typed, static_cast<std::size_t>(len)) == 0;
}

// Extends the answer while every candidate that matches agrees on the next character. Returns
// TRUE when the answer now ends in a name's terminating NUL (cpos is then past it).
// Takes the last byte of the answer off the message line.
void erase_last_byte(int& cpos)
{
    MLOUT('\b');
    MLOUT(' ');
    MLOUT('\b');
    --ttcol;
    --cpos;
}

int extend_answer(CompleteKind kind, int& cpos, int limit)
{
    std::vector<const char*> candidates = candidates_of(kind);
    for (bool first_round = true; cpos < limit; first_round = false) {
        bool matched = false;
        for (const char* name : candidates) {
            if (!starts_with(name, answer, cpos))
                continue;
            if (!matched) {
                answer[cpos] = name[cpos];
                matched = true;
            } else if (name[cpos] != answer[cpos]) {
                // The candidates part here; an answer never ends inside a character.
                while (utf8::incomplete_tail(answer, cpos)) erase_last_byte(cpos);
                return FALSE;
            }
        }
        if (!matched) {
            if (first_round)
                term.t_beep();
            return FALSE;
        }
        if (answer[cpos] == '\0') {
            ++cpos;
            return TRUE;
        }
        term.t_putchar(static_cast<unsigned char>(answer[cpos]));
        ++ttcol;
        ++cpos;
        term.t_flush();
    }
    return FALSE;
}

// The "[Completion list]" buffer holding the given lines, popped up.
void show_candidates(const std::vector<std::string>& lines)
{
    BUFFER* bp = BFIND("[Completion list]", TRUE, BUF_INVISIBLE);
    if (bp != nullptr)
        bp->b_flag &= ~BUF_CHANGED;  // a list is never asked about before it is cleared
    if (bp == nullptr || BCLEAR(bp) != TRUE) {
        CTRLG(FALSE, 0);
        term.t_flush();
        return;
    }
    for (const std::string& line : lines)
        if (ADDLINE(bp, line.c_str()) != TRUE)
            break;
    WPOPUP(bp);
}

void list_candidates(CompleteKind kind, int cpos)
{
    std::vector<std::string> lines;
    for (const char* name : candidates_of(kind))
        if (starts_with(name, answer, cpos))
            lines.emplace_back(name);
    show_candidates(lines);
}

void show_prompt(const char* prompt, const char* defval, CompleteKind kind, const char* typed)
{
    if (prompt == nullptr)
        prompt = "";
    if (kind == CompleteKind::command)
        mlwrite("%s%s", prompt, typed);
    else if (defval != nullptr)
        mlwrite("%s[%s]: %s", prompt, defval, typed);
    else
        mlwrite("%s: %s", prompt, typed);
}

// The directory part of a typed file name, as the directory to read ("~/" from HOME).
std::string directory_to_read(const std::string& dir_part)
{
    if (dir_part.empty())
        return ".";
    if (dir_part.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME"))
            return std::string(home) + dir_part.substr(1);
    return dir_part;
}

// The names in the typed name's directory that begin with its last part, sorted, directories
// with a "/" after them. Each is the whole name as it would be typed.
std::vector<std::string> file_candidates(const std::string& typed)
{
    std::size_t slash = typed.rfind('/');
    std::string dir_part = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    std::string name_part = slash == std::string::npos ? typed : typed.substr(slash + 1);
    std::string dir = directory_to_read(dir_part);

    std::vector<std::string> found;
    DIR* dp = opendir(dir.c_str());
    if (dp == nullptr)
        return found;
    while (struct dirent* entry = readdir(dp)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name.compare(0, name_part.size(), name_part) != 0)
            continue;
        std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            name += '/';
        found.push_back(dir_part + name);
    }
    closedir(dp);
    std::sort(found.begin(), found.end());
    return found;
}

// Tab completes the typed file name; "?" lists what it could become.
ExtraKey file_name_key(int c, const char* typed, int len, std::string& added)
{
    int ec = ECTOC(c);
    if (ec == '\t') {
        std::vector<std::string> found = file_candidates(std::string(typed, len));
        if (found.empty()) {
            term.t_beep();
            return ExtraKey::taken;
        }
        std::string common = found.front();
        for (const std::string& name : found) {
            std::size_t same = 0;
            while (same < common.size() && same < name.size() && common[same] == name[same]) ++same;
            common.resize(same);
        }
        if (static_cast<int>(common.size()) <= len)
            term.t_beep();  // nothing more in common: the candidates differ at once
        else
            added = common.substr(static_cast<std::size_t>(len));
        return ExtraKey::taken;
    }
    if (ec == '?') {
        std::vector<std::string> found = file_candidates(std::string(typed, len));
        show_candidates(found);
        return ExtraKey::redraw;
    }
    return ExtraKey::not_taken;
}

}  // namespace

char* COMPLETE(const char* prompt, const char* defval, CompleteKind kind, int maxlen)
{
    maxlen = std::clamp(maxlen, 1, NSTRING);
    if (clexec) {
        char tok[NSTRING];
        if (MACARG(tok) != TRUE)
            return nullptr;
        BYTECOPY(answer, tok, maxlen - 1);
        return answer;
    }

    int limit = kind == CompleteKind::command ? NSTRING : NBUFN;
    int cpos = 0;
    answer[0] = '\0';
    if (prompt != nullptr)
        show_prompt(prompt, defval, kind, "");
    for (;;) {
        int c = GETKEY();
        int ec = ECTOC(c);
        if (c & (KEY_MOUSE | KEY_FN))
            continue;
        if (ec == 0x0A || ec == 0x0D) {
            if (defval != nullptr && cpos == 0) {
                BYTECOPY(answer, defval, maxlen - 1);
                return answer;
            }
            answer[cpos] = '\0';
            return answer;
        }
        if (c == abortc) {
            CTRLG(FALSE, 0);
            term.t_flush();
            return nullptr;
        }
        if (ec == 0x7F || ec == 0x08 || ec == 0x15) {
            do {
                if (cpos == 0)
                    break;
                for (int n = utf8::last_char_length(answer, cpos); n > 0; --n)
                    erase_last_byte(cpos);
            } while (ec == 0x15);
            answer[cpos] = '\0';
            term.t_flush();
            continue;
        }
        bool list = ec == '?';
        if (ec == ' ' || ec == 0x09 || c == sterm) {
            int complete = extend_answer(kind, cpos, limit);
            term.t_flush();
            if (complete && cpos > 0 && answer[cpos - 1] == '\0')
                return answer;
            list = true;
        }
        if (list) {
            answer[cpos] = '\0';
            list_candidates(kind, cpos);
            UPDATE(TRUE);
            show_prompt(prompt, defval, kind, answer);
            continue;
        }
        int ch = ec & 0xFF;
        if (cpos < maxlen - 1 && ch > 0x20 && ch != 0x7F) {
            answer[cpos++] = static_cast<char>(ch);
            answer[cpos] = '\0';
            MLOUT(ch);
            ++ttcol;
            term.t_flush();
        }
    }
}

CommandFn GETNAME(const char* prompt)
{
    char* name = COMPLETE(prompt, nullptr, CompleteKind::command, NSTRING);
    return name != nullptr ? FNCMATCH(name) : nullptr;
}

BUFFER* GETCBUF(const char* prompt, const char* defname, int cflag)
{
    char* name = COMPLETE(prompt, defname, CompleteKind::buffer, NBUFN);
    return name != nullptr ? BFIND(name, cflag, 0) : nullptr;
}

int read_file_name(const char* prompt, char* buf, int nbuf)
{
    if (discmd && prompt != nullptr)
        mlwrite("%s", prompt);
    else
        MOVECURSOR(term.t_nrow, 0);
    return read_string(prompt, buf, nbuf, CTOEC('\r'), file_name_key);
}
