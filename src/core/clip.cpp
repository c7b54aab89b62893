// Clipboard, screen arrangement and help engine commands. The clipboard text has CR LF line ends;
// a front end with a system clipboard converts them as its clipboard wants.
#include "clip.hpp"

#include <cstring>
#include <new>
#include <string>

#include "buffer.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "region.hpp"
#include "shell.hpp"

namespace {

constexpr int yield_every = 11;  // line ends copied between two turns of the window system

// CopyToClipboard: the region with every line end as CR LF.
int copy_to_clipboard(const REGION& region)
{
    if (region.r_size == 0)
        return TRUE;
    std::string text;
    try {
        text.reserve(static_cast<std::size_t>(region.r_size));
        LINE* lp = region.r_linep;
        int off = region.r_offset;
        int line_ends = 0;
        for (long left = region.r_size; left > 0; --left) {
            if (off == llength(lp)) {
                text += "\r\n";
                lp = lforw(lp);
                off = 0;
                if (++line_ends % yield_every == 0)
                    LONGOP(TRUE);
            } else {
                text += static_cast<char>(lgetc(lp, off++));
            }
        }
    } catch (const std::bad_alloc&) {
        MLABORT("%Out of memory");
        return FALSE;
    }
    if (shell.clipput)
        return shell.clipput(text.data(), static_cast<long>(text.size()));
    own_clipboard = std::move(text);
    return TRUE;
}

int take_clipboard(std::string& text)
{
    if (shell.clipget)
        return shell.clipget(&text);
    if (own_clipboard.empty())
        return FALSE;
    text = own_clipboard;
    return TRUE;
}

int arrange(ScreenArrangement how, int flag)
{
    if (shell.arrange) {
        // The window procedures refuse requests while a command runs; this one is the command's.
        int saved = notquiescent;
        notquiescent = 0;
        shell.arrange(how, flag);
        notquiescent = saved;
    }
    return TRUE;
}

}  // namespace

bool clip_has_text()
{
    return shell.cliphastext ? shell.cliphastext() : !own_clipboard.empty();
}

int CLIPREGION(int /*f*/, int /*n*/)
{
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    return copy_to_clipboard(region);
}

int CUTREGION(int /*f*/, int /*n*/)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    status = copy_to_clipboard(region);
    if (status != TRUE)
        return status;
    curwp->w_dotp = region.r_linep;
    curwp->w_doto = region.r_offset;
    return LDELETE(region.r_size, FALSE);
}

int INSERTCLIP(int /*f*/, int n)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    std::string text;
    if (take_clipboard(text) != TRUE)
        return FALSE;
    LINE* before = lback(curwp->w_dotp);
    int start_off = curwp->w_doto;
    for (int k = 0; k < n; ++k) {
        for (char ch : text) {
            int status = TRUE;
            if (ch == '\n')
                status = LNEWLINE();
            else if (ch != '\r')
                status = LINSERT(1, static_cast<unsigned char>(ch));
            if (status != TRUE)
                return FALSE;
        }
    }
    if (yankflag == 1) {
        curwp->w_dotp = lforw(before);
        curwp->w_doto = start_off;
    }
    return TRUE;
}

int CASCADESCREENS(int /*f*/, int /*n*/)
{
    return arrange(ScreenArrangement::cascade, 0);
}

int TILESCREENS(int f, int n)
{
    return arrange(ScreenArrangement::tile, f && n == 1 ? 1 : 0);
}

int MAXIMIZESCREEN(int /*f*/, int /*n*/)
{
    return arrange(ScreenArrangement::maximize, 0);
}

int MINIMIZESCREEN(int /*f*/, int /*n*/)
{
    return arrange(ScreenArrangement::minimize, 0);
}

int RESTORESCREEN(int /*f*/, int /*n*/)
{
    return arrange(ScreenArrangement::restore, 0);
}

int HELPENGINE(int /*f*/, int /*n*/)
{
    std::string previous = HelpEngineFile;
    char fname[NFILEN];
    fname[0] = '\0';
    int status = FILENAMEDLG("Help file: ", fname, NFILEN, FALSE);
    if (status != TRUE)
        return status;
    if (fname[0] == '\0') {
        std::strcpy(HelpEngineFile, previous.c_str());
        return FALSE;
    }
    // A relative name is taken from the directory of the current buffer's file.
    std::string name = fname;
    if (name[0] != '/' && name[0] != '~' && curbp->b_fname[0] != '\0') {
        std::string dir = curbp->b_fname;
        std::size_t slash = dir.rfind('/');
        if (slash != std::string::npos)
            name = dir.substr(0, slash + 1) + name;
    }
    FULLPATHNAME(HelpEngineFile, name.c_str(), sizeof(HelpEngineFile));

    char key[257];
    key[0] = '\0';
    status = MLREPLY("Help key: ", key, sizeof(key));
    if (status == ABORT)
        return status;
    if (status != TRUE)
        key[0] = '\0';
    if (shell.helpengine)
        shell.helpengine(HelpEngineFile, key);
    return TRUE;
}
