// The message-line cells and the ring of the last seven texts.
#include "msgline.hpp"

#include <cstring>

namespace {
constexpr int history_slots = 8;  // one slot stays free, so at most seven texts
std::string history[history_slots];
int hist_old = 0;
int hist_new = 0;
}  // namespace

void ml_open()
{
    std::memset(MLBuf, ' ', sizeof(MLBuf));
    ml_col = 0;
}

void ml_putc(int c)
{
    if (c == '\b') {
        if (ml_col > 0)
            MLBuf[--ml_col] = ' ';
    } else if (c == '\n') {
        ml_push_history();
    } else {
        MLBuf[ml_col] = static_cast<char>(c);
        if (ml_col < ML_WIDTH - 1)
            ++ml_col;
    }
}

void ml_eeol()
{
    if (ml_col < ML_WIDTH)
        std::memset(MLBuf + ml_col, ' ', ML_WIDTH - ml_col);
}

std::string ml_text()
{
    int len = ML_WIDTH;
    while (len > 0 && MLBuf[len - 1] == ' ') --len;
    return std::string(MLBuf, len);
}

void ml_push_history()
{
    std::string text = ml_text();
    if (text.empty())
        return;
    history[hist_new] = text;
    hist_new = (hist_new + 1) % history_slots;
    if (hist_new == hist_old) {
        history[hist_old].clear();
        hist_old = (hist_old + 1) % history_slots;
    }
}

std::vector<std::string> ml_take_history()
{
    std::vector<std::string> texts;
    for (; hist_old != hist_new; hist_old = (hist_old + 1) % history_slots) {
        texts.push_back(history[hist_old]);
        history[hist_old].clear();
    }
    return texts;
}
