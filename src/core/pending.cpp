// Stand-ins for routines whose modules are still being built, so that everything links
// meanwhile. Each is weak: the module's own definition replaces it. A stand-in goes as soon as
// its module lands.
// TODO(team): remove this file once every module is in.
#include "basic.hpp"
#include "bind.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "crypt.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "file.hpp"
#include "input.hpp"
#include "line.hpp"
#include "lock.hpp"
#include "random.hpp"
#include "screen.hpp"
#include "search.hpp"
#include "window.hpp"

#include <cstdlib>

#include "globals.hpp"
#include "main.hpp"
#include "term.hpp"

#define WEAK [[gnu::weak]]
#include "word.hpp"

// clang-format off
WEAK BUFFER* BFIND(const char*, int, int) { return nullptr; }
WEAK int ZOTBUF(BUFFER*) { return FALSE; }
WEAK int SWBUFFER(BUFFER*) { return FALSE; }
WEAK int ANYCB() { return FALSE; }
WEAK SCREEN* INIT_SCREEN(const char*, BUFFER*) { return nullptr; }
WEAK void VARINIT() {}
WEAK int ASC_INT(const char* s) { return std::atoi(s); }
WEAK void FINDVAR(char*, VDESC* vd, int) { vd->v_type = -1; vd->v_num = 0; }
WEAK int SVAR(VDESC*, const char*) { return FALSE; }
WEAK void INITCHARS() {}
WEAK int UPPERC(unsigned char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; }
WEAK void SETJTABLE() {}
WEAK int FORWHUNT(int, int) { return FALSE; }
WEAK int STARTUP(const char*) { return FALSE; }
WEAK void UPDATE(int) {}
WEAK int UPSCREEN(int, int) { return TRUE; }
WEAK void UPMODE() {}
WEAK void GETDTIME(char* buf) { buf[0] = '\0'; }
WEAK void VTTIDY() {}
WEAK void MLHISTORY() {}
WEAK void mlwrite(const char*, ...) {}
WEAK void MLERASE() {}
WEAK void MLFERASE() {}
WEAK int GOTOLINE(int, int) { return FALSE; }
WEAK int FORWCHAR(int, int) { return FALSE; }
WEAK int GETCCOL(int) { return 0; }
WEAK int INSBRACE(int n, int c) { return LINSERT(n, c); }
WEAK int INSPOUND() { return LINSERT(1, '#'); }
WEAK int FMATCH(int) { return TRUE; }
WEAK int WRAPWORD(int, int) { return TRUE; }
WEAK int LINSERT(int, int) { return FALSE; }
WEAK int LDELETE(long, int) { return FALSE; }
WEAK int FILESAVE(int, int) { return FALSE; }
WEAK void MAKENAME(char* bname, const char* fname) { BYTECOPY(bname, fname, NBUFN - 1); }
WEAK void UNQNAME(char*) {}
WEAK void CRYPT(char*, unsigned) {}
WEAK int lockrel() { return TRUE; }
WEAK int GETKEY() { return term.t_getchar(); }
WEAK int MLREPLY(const char*, char* buf, int) { buf[0] = '\0'; return FALSE; }
WEAK KEYTAB* getbind(int c)
{
    for (KEYTAB* kp = keytab; kp->k_type != BIND_NONE; ++kp)
        if (kp->k_code == c)
            return kp;
    return nullptr;
}
WEAK int EXECKEY(KEYTAB* key, int f, int n)
{
    return key->k_type == BIND_FUNCTION ? key->k_ptr.fp(f, n) : TRUE;
}
// clang-format on
WEAK int VTINITSCR(SCREEN*, int, int) { return FALSE; }
WEAK void VTFREESCR(SCREEN*) {}
