// Pasted text, kept until its key is read, then inserted at the dot.
#include "paste.hpp"

#include <utility>

#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"

namespace {
// Pastes wait here in arrival order: paste_add appends, paste_take removes the front one with its
// line breaks made CR, and PASTETEXT feeds that text to the line primitives.
std::deque<std::string> waiting;  // pasted, their keys not read yet
}  // namespace

void paste_add(std::string_view text)
{
    waiting.emplace_back(text);
}

bool paste_waiting()
{
    return !waiting.empty();
}

std::string paste_take()
{
    if (waiting.empty())
        return {};
    const std::string pasted = std::move(waiting.front());
    waiting.pop_front();
    std::string text;
    text.reserve(pasted.size());
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        char c = pasted[i];
        // "a\r\nb" becomes "a\rb": the LF is skipped and the CR stands for both.
        if (c == '\r' && i + 1 < pasted.size() && pasted[i + 1] == '\n')
            ++i;
        text += c == '\n' ? '\r' : c;
    }
    return text;
}

int PASTETEXT()
{
    // Taken before the view-mode test, so a refused paste still leaves the queue.
    std::string text = paste_take();
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    for (char c : text) {
        int status = c == '\r' ? LNEWLINE() : LINSERT(1, static_cast<unsigned char>(c));
        if (status != TRUE)
            return status;
    }
    return TRUE;
}
