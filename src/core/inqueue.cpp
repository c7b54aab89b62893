// The input queue ring.
#include "inqueue.hpp"

#include "records.hpp"
#include "term.hpp"

void in_init()
{
    in_next = in_last = 0;
    in_free = IN_QSIZE;
}

int in_room(int n)
{
    if (in_free >= n)
        return TRUE;
    if (term.t_beep)
        term.t_beep();
    return FALSE;
}

int in_check()
{
    // A full ring has its indices equal too: the free count tells full from empty.
    return in_free < IN_QSIZE ? TRUE : FALSE;
}

void in_put(int b)
{
    in_buf[in_last] = static_cast<unsigned char>(b);
    in_last = (in_last + 1) % IN_QSIZE;
    --in_free;
}

int in_get()
{
    int b = in_buf[in_next];
    in_next = (in_next + 1) % IN_QSIZE;
    ++in_free;
    return b;
}
