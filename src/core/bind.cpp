// Key names, the binding-table lookups and the commands that bind, unbind and describe keys.
// The table stays contiguous: a binding is added in the end slot and removing one moves the
// last binding into its place.
#include "bind.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "buffer.hpp"
#include "char.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "random.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

constexpr const char* no_such_function = "[No such function]";
constexpr const char* bad_key_name = "%%Bad key name";
constexpr std::size_t list_key_column = 25;  // column of the keys in the binding list

// Slot of the end marker: the number of bindings in use.
int end_slot()
{
    int i = 0;
    while (i < NBINDS - 1 && keytab[i].k_type != BIND_NONE) ++i;
    return i;
}

bool has_binding(CommandFn fn)
{
    for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE; ++i)
        if (keytab[i].k_type == BIND_FUNCTION && keytab[i].k_ptr.fp == fn)
            return true;
    return false;
}

// A key that is not bound yet needs a free slot before the last one, which stays the end marker.
bool table_full_for(int c)
{
    return getbind(c) == nullptr && end_slot() >= NBINDS - 1;
}

// Binds c in place when it is bound already, else in the end slot.
int bind_key(int c, int type, EPOINTER target)
{
    if (KEYTAB* kp = getbind(c)) {
        kp->k_type = type;
        kp->k_ptr = target;
        return TRUE;
    }
    int end = end_slot();
    if (end >= NBINDS - 1) {
        mlwrite("Binding table FULL!");
        return FALSE;
    }
    keytab[end].k_code = c;
    keytab[end].k_type = type;
    keytab[end].k_ptr = target;
    keytab[end + 1].k_code = 0;
    keytab[end + 1].k_type = BIND_NONE;
    keytab[end + 1].k_ptr.fp = nullptr;
    return TRUE;
}

// "[" + name + "]" when it fits a buffer name; false otherwise (no procedure can have it).
bool procedure_buffer_name(const char* name, char* bname)
{
    std::size_t len = std::strlen(name);
    if (len + 2 > static_cast<std::size_t>(NBUFN - 1))
        return false;
    bname[0] = '[';
    std::memcpy(bname + 1, name, len);
    bname[len + 1] = ']';
    bname[len + 2] = '\0';
    return true;
}

// Interactively, the key's printable name follows the prompt.
void echo_key_name(int c)
{
    if (clexec)
        return;
    char seq[NKEYNAME];
    OSTRING(CMDSTR(c, seq));
    term.t_flush();
}

// A line of the binding list per key bound to what matches; a name without keys gets one line.
template <class Matches>
int list_keys_of(BUFFER* listbp, const char* name, Matches matches)
{
    bool any = false;
    for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE; ++i) {
        if (!matches(keytab[i]))
            continue;
        // The first key follows the name, the others stand alone in the key column; a name as
        // long as the column gets one blank so that it never runs into its key.
        std::string line = any ? std::string(list_key_column, ' ') : std::string(name);
        if (line.size() < list_key_column)
            line.resize(list_key_column, ' ');
        else if (!any)
            line += ' ';
        char seq[NKEYNAME];
        line += CMDSTR(keytab[i].k_code, seq);
        if (ADDLINE(listbp, line.c_str()) != TRUE)
            return FALSE;
        any = true;
    }
    if (!any && ADDLINE(listbp, name) != TRUE)
        return FALSE;
    return TRUE;
}

// The binding list of every command and procedure (type TRUE), or of those whose names contain
// mstring.
int BUILDLIST(int type, const char* mstring)
{
    BUFFER* listbp = BFIND("Binding list", TRUE, BUF_INVISIBLE);
    if (listbp != nullptr)
        listbp->b_flag &= ~BUF_CHANGED;  // a list is never asked about before it is cleared
    if (listbp == nullptr || BCLEAR(listbp) != TRUE) {
        mlwrite("Can not display binding list");
        return FALSE;
    }
    mlwrite("[Building binding list]");

    for (int i = 0; names[i].n_func != nullptr; ++i) {
        if (!type && !STRINC(names[i].n_name, mstring))
            continue;
        CommandFn fn = names[i].n_func;
        if (!list_keys_of(listbp, names[i].n_name, [fn](const KEYTAB& kp) {
                return kp.k_type == BIND_FUNCTION && kp.k_ptr.fp == fn;
            }))
            return FALSE;
    }
    if (ADDLINE(listbp, "") != TRUE)
        return FALSE;

    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if (bp->b_bname[0] != '[' || (!type && !STRINC(bp->b_bname, mstring)))
            continue;
        if (!list_keys_of(listbp, bp->b_bname, [bp](const KEYTAB& kp) {
                return kp.k_type == BIND_BUFFER && kp.k_ptr.buf == bp;
            }))
            return FALSE;
    }

    WPOPUP(listbp);
    MLERASE();
    return TRUE;
}

}  // namespace

KEYTAB* getbind(int c)
{
    for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE; ++i)
        if (keytab[i].k_code == c)
            return &keytab[i];
    return nullptr;
}

CommandFn FNCMATCH(const char* fname)
{
    if (fname == nullptr)
        return nullptr;
    int lower = 0;
    int upper = numfunc - 1;
    while (lower <= upper) {
        int probe = (lower + upper) / 2;
        int order = std::strcmp(fname, names[probe].n_name);
        if (order == 0)
            return names[probe].n_func;
        if (order < 0)
            upper = probe - 1;
        else
            lower = probe + 1;
    }
    return nullptr;
}

const char* NAMVAL(int index)
{
    return names[index].n_name;
}

const char* GETFNAME(KEYTAB* key)
{
    if (key == nullptr)
        return nullptr;
    if (key->k_type == BIND_FUNCTION) {
        for (int i = 0; names[i].n_func != nullptr; ++i)
            if (names[i].n_func == key->k_ptr.fp)
                return names[i].n_name;
        return nullptr;
    }
    if (key->k_type == BIND_BUFFER && key->k_ptr.buf != nullptr && buffer_exists(key->k_ptr.buf))
        return key->k_ptr.buf->b_bname;
    return nullptr;
}

const char* TRANSBIND(const char* skey)
{
    int c = STOCK(skey);
    const char* name = c < 0 ? nullptr : GETFNAME(getbind(c));
    return name != nullptr ? name : "ERROR";
}

int EXECKEY(KEYTAB* key, int f, int n)
{
    if (key == nullptr)
        return TRUE;
    switch (key->k_type) {
        case BIND_FUNCTION:
            return key->k_ptr.fp(f, n);
        case BIND_BUFFER:
            // A procedure deleted since it was bound is gone: never run freed memory.
            if (!buffer_exists(key->k_ptr.buf)) {
                mlwrite(no_such_function);
                return FALSE;
            }
            for (int i = 0; i < n; ++i) {
                int status = DOBUF(key->k_ptr.buf);
                if (status != TRUE)
                    return status;
            }
            return TRUE;
        default:
            return TRUE;
    }
}

char* CMDSTR(int c, char* seq)
{
    char* p = seq;
    auto put = [&p](const char* prefix) {
        *p++ = prefix[0];
        *p++ = prefix[1];
    };
    if (c & KEY_CTLX)
        put("^X");
    if (c & KEY_ALT)
        put("A-");
    if (c & KEY_SHIFT)
        put("S-");
    if (c & KEY_MOUSE)
        put("MS");
    if (c & KEY_META)
        put("M-");
    if (c & KEY_FN)
        put("FN");
    int ch = c & 0xFF;
    if (c & KEY_CTRL) {
        bool other_prefix = p != seq;
        *p++ = '^';
        if (ch == ' ' && !other_prefix)
            ch = '@';
    }
    if (ch == 0) {
        // The byte 0 cannot stand in a name; it is Ctrl-@ whatever the flags.
        if (!(c & KEY_CTRL))
            *p++ = '^';
        ch = '@';
    }
    *p++ = static_cast<char>(ch);
    *p = '\0';
    return seq;
}

int STOCK(const char* keyname)
{
    const auto* s = reinterpret_cast<const unsigned char*>(keyname);
    auto at = [&s](const char* prefix) { return s[0] == prefix[0] && s[0] && s[1] == prefix[1]; };
    int flags = 0;
    if (at("^X") && s[2] != '\0') {
        flags |= KEY_CTLX;
        s += 2;
    }
    const struct
    {
        const char* text;
        int bit;
    } prefixes[] = {
        {"A-", KEY_ALT}, {"S-", KEY_SHIFT}, {"MS", KEY_MOUSE}, {"M-", KEY_META}, {"FN", KEY_FN}};
    for (const auto& prefix : prefixes)
        if (at(prefix.text)) {
            flags |= prefix.bit;
            s += 2;
        }
    int ch = s[0];
    if (ch == '^' && s[1] != '\0') {
        flags |= KEY_CTRL;
        ch = *++s;
        if (ch == '@')
            ch = ' ';
    }
    if (ch == '\0' || s[1] != '\0')
        return -1;  // no key, or text left over: not one key's name
    if (ch < 0x20) {
        flags |= KEY_CTRL;
        ch += 0x40;
    } else if (ch == 0x7F) {
        flags |= KEY_CTRL;
        ch = '?';
    }
    if (!(flags & (KEY_FN | KEY_MOUSE | KEY_SHIFT | KEY_ALT)) && (flags & (KEY_META | KEY_CTLX)))
        ch = UPPERC(static_cast<unsigned char>(ch));
    return flags | ch;
}

int GETCKEY(int raw)
{
    if (clexec) {
        char tok[NSTRING];
        if (MACARG(tok) != TRUE)
            return -1;
        return STOCK(tok);
    }
    return raw ? GETKEY() : GETCMD();
}

int setkey(KEYTAB* key, const char* name)
{
    if (name[0] == '\0') {
        key->k_type = BIND_NONE;
        key->k_ptr.fp = nullptr;
        return TRUE;
    }
    if (CommandFn fn = FNCMATCH(name)) {
        key->k_type = BIND_FUNCTION;
        key->k_ptr.fp = fn;
        return TRUE;
    }
    char bname[NBUFN];
    BUFFER* bp = procedure_buffer_name(name, bname) ? BFIND(bname, FALSE, 0) : nullptr;
    if (bp == nullptr) {
        mlwrite(no_such_function);
        return FALSE;
    }
    key->k_type = BIND_BUFFER;
    key->k_ptr.buf = bp;
    return TRUE;
}

int UNBINDCHAR(int c)
{
    KEYTAB* kp = getbind(c);
    if (kp == nullptr)
        return FALSE;
    KEYTAB* last = &keytab[end_slot() - 1];
    *kp = *last;
    last->k_code = 0;
    last->k_type = BIND_NONE;
    last->k_ptr.fp = nullptr;
    return TRUE;
}

int STRINC(const char* source, const char* sub)
{
    return std::strstr(source, sub) != nullptr;
}

int BINDTOKEY(int /*f*/, int /*n*/)
{
    CommandFn fn = GETNAME(": bind-to-key ");
    if (fn == nullptr) {
        mlwrite(no_such_function);
        return FALSE;
    }
    if (!clexec) {
        OSTRING(" ");
        term.t_flush();
    }

    // The prefix keys and the argument and abort keys are taken as typed, never as prefixed keys.
    bool raw = fn == META || fn == CEX || fn == UNARG || fn == CTRLG;
    int c = GETCKEY(raw);
    if (c < 0) {
        mlwrite(bad_key_name);
        return FALSE;
    }
    echo_key_name(c);

    // These commands work through one key only: the old key goes and the global follows.
    bool single_key = fn == UNARG || fn == CTRLG || fn == QUOTE;
    if (table_full_for(c) && !(single_key && has_binding(fn))) {
        mlwrite("Binding table FULL!");
        return FALSE;
    }
    if (single_key) {
        for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE;) {
            if (keytab[i].k_type == BIND_FUNCTION && keytab[i].k_ptr.fp == fn)
                UNBINDCHAR(keytab[i].k_code);  // the last binding moves here: look again
            else
                ++i;
        }
        if (fn == UNARG)
            reptc = c;
        else if (fn == CTRLG)
            abortc = c;
        else
            quotec = c;
    }

    EPOINTER target{};
    target.fp = fn;
    if (bind_key(c, BIND_FUNCTION, target) != TRUE)
        return FALSE;
    if (fn == META)
        sterm = isterm = c;
    return TRUE;
}

int MACROTOKEY(int /*f*/, int /*n*/)
{
    char name[NBUFN - 2];  // a procedure name: at most 29 characters
    int status = MLREPLY(": macro-to-key ", name, sizeof(name));
    if (status != TRUE)
        return status;
    char bname[NBUFN];
    BUFFER* bp = procedure_buffer_name(name, bname) ? BFIND(bname, FALSE, 0) : nullptr;
    if (bp == nullptr) {
        mlwrite("Macro not defined");
        return FALSE;
    }
    if (!clexec)
        mlwrite(": macro-to-key %s ", name);
    int c = GETCKEY(FALSE);
    if (c < 0) {
        mlwrite(bad_key_name);
        return FALSE;
    }
    echo_key_name(c);
    EPOINTER target{};
    target.buf = bp;
    return bind_key(c, BIND_BUFFER, target);
}

int UNBINDKEY(int /*f*/, int /*n*/)
{
    if (!clexec)
        mlwrite(": unbind-key ");
    int c = GETCKEY(FALSE);
    if (c < 0) {
        mlwrite(bad_key_name);
        return FALSE;
    }
    echo_key_name(c);
    if (!UNBINDCHAR(c)) {
        mlwrite("[Key not bound]");
        return FALSE;
    }
    return TRUE;
}

int DESKEY(int /*f*/, int /*n*/)
{
    if (!clexec)
        mlwrite(": describe-key ");
    int c = GETCKEY(FALSE);
    if (c < 0) {
        mlwrite(bad_key_name);
        return FALSE;
    }
    char seq[NKEYNAME];
    const char* name = GETFNAME(getbind(c));
    mlwrite(": describe-key %s %s", CMDSTR(c, seq), name != nullptr ? name : "Not Bound");
    return TRUE;
}

int DESBIND(int /*f*/, int /*n*/)
{
    return BUILDLIST(TRUE, "");
}

int APRO(int /*f*/, int /*n*/)
{
    char mstring[NSTRING];
    int status = MLREPLY("Apropos string: ", mstring, NSTRING);
    if (status != TRUE)
        return status;
    return BUILDLIST(FALSE, mstring);
}
