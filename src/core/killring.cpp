// The kill ring: sixteen kills, each a chain of 250-byte chunks that grows at the back for text
// deleted forward and at the front for text deleted backward, so a run of kills in both
// directions reads back in text order without copying. Also the yank commands.
#include <cstdlib>

#include "display.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "shell.hpp"

namespace {

int append_countdown = 0;   // chunks appended until the next busy notice
int prepend_countdown = 0;  // chunks prepended until the next busy notice
int release_countdown = 0;  // chunks freed until the next busy notice
char kill_text[NSTRING];    // GETKILL's result

void count_chunk(int& countdown)
{
    if (--countdown < 0) {
        countdown = 10;
        LONGOP(TRUE);
    }
}

KILL* new_chunk()
{
    auto* kp = static_cast<KILL*>(std::malloc(sizeof(KILL)));
    if (kp == nullptr)
        mlwrite("%%Out of memory");
    return kp;
}

// Calls visit(c) for each byte of kill buffer index in text order; stops when it returns false.
template <typename Visit>
void walk_kill(int index, Visit visit)
{
    for (KILL* kp = kbufh[index]; kp != nullptr; kp = kp->d_next) {
        int start = kp == kbufh[index] ? kskip[index] : 0;
        int end = kp == kbufp[index] ? kused[index] : KBLOCK;
        for (int i = start; i < end; ++i)
            if (!visit(static_cast<unsigned char>(kp->d_chunk[i])))
                return;
    }
}

}  // namespace

void KDELETE()
{
    if (kbufh[kill_index] == nullptr)
        return;
    KILL* kp = kbufh[kill_index];
    while (kp != nullptr) {
        KILL* next = kp->d_next;
        std::free(kp);
        count_chunk(release_countdown);
        kp = next;
    }
    kbufh[kill_index] = kbufp[kill_index] = nullptr;
    kskip[kill_index] = 0;
    kused[kill_index] = KBLOCK;
}

void NEXT_KILL()
{
    kill_index = (kill_index + 1) % NRING;
    KDELETE();
}

int KINSERT(int c)
{
    if (kused[kill_index] >= KBLOCK) {
        KILL* kp = new_chunk();
        if (kp == nullptr)
            return FALSE;
        kp->d_next = nullptr;
        if (kbufh[kill_index] == nullptr)
            kbufh[kill_index] = kp;
        if (kbufp[kill_index] != nullptr)
            kbufp[kill_index]->d_next = kp;
        kbufp[kill_index] = kp;
        kused[kill_index] = 0;
        count_chunk(append_countdown);
    }
    kbufp[kill_index]->d_chunk[kused[kill_index]++] = static_cast<char>(c);
    return TRUE;
}

int KPREPEND(int c)
{
    if (kskip[kill_index] == 0) {
        KILL* kp = new_chunk();
        if (kp == nullptr)
            return FALSE;
        if (kbufh[kill_index] == nullptr) {
            kp->d_next = nullptr;
            kbufh[kill_index] = kbufp[kill_index] = kp;
            kused[kill_index] = KBLOCK;
        } else {
            kp->d_next = kbufh[kill_index];
            kbufh[kill_index] = kp;
        }
        kskip[kill_index] = KBLOCK;
        count_chunk(prepend_countdown);
    }
    kbufh[kill_index]->d_chunk[--kskip[kill_index]] = static_cast<char>(c);
    return TRUE;
}

char* GETKILL()
{
    int len = 0;
    walk_kill(kill_index, [&len](int c) {
        kill_text[len++] = static_cast<char>(c);
        return len < NSTRING - 1;
    });
    kill_text[len] = '\0';
    return kill_text;
}

int YANK(int /*f*/, int n)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    if (n < 0)
        return FALSE;
    if (kbufh[kill_index] == nullptr) {
        last_size = 0;
        return TRUE;
    }
    LINE* before = lback(curwp->w_dotp);
    int start_off = curwp->w_doto;
    // No copies insert nothing: a following yank-pop must not take back an earlier yank's size.
    last_size = 0;
    while (n-- > 0) {
        last_size = 0;
        walk_kill(kill_index, [](int c) {
            if (c == '\r')
                LNEWLINE();
            else
                LINSERT(1, c);
            ++last_size;
            return true;
        });
    }
    if (yankflag) {
        curwp->w_dotp = lforw(before);
        curwp->w_doto = start_off;
        curwp->w_flag |= WIN_MOVE;
    }
    thisflag |= CMD_YANK;
    return TRUE;
}

int YANK_POP(int f, int n)
{
    bool after_yank = (lastflag & CMD_YANK) != 0;
    if (after_yank && !f)
        CYCLE_RING(TRUE, 1);
    else
        CYCLE_RING(f, n);
    if (after_yank)
        LDELETE(yankflag ? last_size : -last_size, FALSE);
    return YANK(FALSE, 1);
}

int CYCLE_RING(int f, int n)
{
    if (!f)
        return TRUE;
    // A count below 1 cycles nothing.
    while (n-- > 0) {
        int start = kill_index;
        do kill_index = (kill_index + NRING - 1) % NRING;
        while (kbufh[kill_index] == nullptr && kill_index != start);
    }
    return TRUE;
}

int CLEAR_RING(int /*f*/, int /*n*/)
{
    for (int i = 0; i < NRING; ++i) NEXT_KILL();
    mlwrite("[Kill ring cleared]");
    return TRUE;
}
