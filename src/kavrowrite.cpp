// Process entry: takes the front-end options ("--...") off the command line, picks the front
// end and runs the editor through it; the front end's entry returns the exit status.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "eval.hpp"
#include "journal.hpp"
#ifdef KAVRO_HAVE_TTY
#include "tty/tty.hpp"
#endif
#ifdef KAVRO_HAVE_GUI
#include "desktop_module.hpp"
#endif

namespace {

// Words starting with two dashes set the front end, the batch settings and the journal flag; the
// rest are collected behind the program name into a second argument list. Without an explicit
// choice, a display leads to the desktop if its module loads, then a terminal on both standard
// streams leads to the terminal front end, and otherwise the run ends with status 2. The journal
// flag is settled before the chosen front end takes over with the reduced list.
constexpr const char* usage_text =
    "Usage: kavrowrite [--batch [--rows N] [--cols M] [--screen-dump FILE] [--journal]\n"
    "                   | --tty | --gui]\n"
    "                  [-c] [-e] [-gN] [-i<var> value] [-kKEY] [-pN] [-r] [-sPATTERN] [-v]\n"
    "                  [+N] [@startfile] [file...]\n"
    "\n"
    "Front ends:\n"
    "  --gui               the desktop front end (the default when a display is there)\n"
    "  --tty               the terminal front end (the default on a terminal without a\n"
    "                      display)\n"
    "  --batch             no display; keys are read from standard input, messages go to\n"
    "                      standard error; for scripts and tests\n"
    "  --rows N, --cols M  size of the batch terminal (default 24 x 80)\n"
    "  --screen-dump FILE  write the final batch screen to FILE\n"
    "  --journal           keep recovery journals in batch mode too\n"
    "  --help, --version   this text; the version\n"
    "\n"
    "Editor options:\n"
    "  -v / -c             open the files that follow in VIEW mode / not in VIEW mode\n"
    "  -e                  run error.cmd as the start-up file\n"
    "  -gN, +N             go to line N;  -pN  go to column N\n"
    "  -i<var> value       set a variable before the files are read\n"
    "  -kKEY               encryption key for the files that follow\n"
    "  -r                  restricted mode: no file or shell commands\n"
    "  -sPATTERN           search for PATTERN in the first file\n"
    "  @file               run file as the start-up file instead of kavro.rc\n";

// The unset value separates a default from a request: a desktop that fails to load ends the run
// only when it was asked for by name.
enum class FrontEnd
{
    unset,
    batch,
    tty,
    gui,
};

// A numeric option value as the macro language converts it.
int option_number(const char* text)
{
    return ASC_INT(text);
}

}  // namespace

int main(int argc, char** argv)
{
    // Needed before the terminal front end opens, since it asks the locale for its character set;
    // in the initial C locale it would show bytes above 0x7F as question marks.
    std::setlocale(LC_ALL, "");

    FrontEnd front = FrontEnd::unset;
    BatchOptions batch;
    bool journal = false;
    // Holds pointers into argv, not copies.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        // Matches only at position 0, so -e, +5 and file names pass through in their order.
        if (opt.rfind("--", 0) != 0) {
            args.push_back(argv[i]);
            continue;
        }
        // Advances the loop's own index, so the value is not parsed again: for "--rows 40 a.txt",
        // i goes from 1 to 2 and the loop continues at 3.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kavrowrite: %s needs a value\n%s", name, usage_text);
                std::exit(2);
            }
            return argv[++i];
        };
        // The last front-end option wins: "--batch --tty" runs the terminal.
        if (opt == "--batch") {
            front = FrontEnd::batch;
        } else if (opt == "--tty") {
            front = FrontEnd::tty;
        } else if (opt == "--gui") {
            front = FrontEnd::gui;
        } else if (opt == "--rows") {
            batch.rows = option_number(value("--rows"));
        } else if (opt == "--cols") {
            batch.cols = option_number(value("--cols"));
        } else if (opt == "--screen-dump") {
            batch.screen_dump = value("--screen-dump");
        } else if (opt == "--journal") {
            journal = true;
        } else if (opt == "--help") {
            // Acts when reached, so an unknown option before it still ends with status 2.
            std::fputs(usage_text, stdout);
            return 0;
        } else if (opt == "--version") {
            std::puts("KavroWrite " KAVRO_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "kavrowrite: unknown option %s\n%s", opt.c_str(), usage_text);
            return 2;
        }
    }
    // Ends the list with a null as argv does; the count below leaves it out, so "kavrowrite
    // --batch +5 a.txt" gives 3.
    args.push_back(nullptr);
    int nargs = static_cast<int>(args.size()) - 1;

    bool terminal = isatty(0) && isatty(1);
#ifdef KAVRO_HAVE_GUI
    DesktopMain desktop = nullptr;
    // An explicit --gui tries the load without the display test.
    if (front == FrontEnd::gui || (front == FrontEnd::unset && desktop_display_present())) {
        std::string error;
        desktop = load_desktop(error);
        if (desktop != nullptr) {
            front = FrontEnd::gui;
        } else if (front == FrontEnd::gui) {
            std::fprintf(stderr, "kavrowrite: cannot load the desktop front end: %s\n",
                         error.c_str());
            return 2;
        } else {
            // Asked for nothing in particular: the terminal serves, where there is one.
            std::fprintf(stderr, "kavrowrite: no desktop front end (%s)%s\n", error.c_str(),
                         terminal ? "; using the terminal" : "");
        }
    }
#endif
    // Tested after the desktop, which therefore takes precedence.
    if (front == FrontEnd::unset && terminal)
        front = FrontEnd::tty;
    journal_enabled = front == FrontEnd::tty || front == FrontEnd::gui || journal;
    switch (front) {
        case FrontEnd::batch:
            return batch_main(nargs, args.data(), batch);
        case FrontEnd::tty:
#ifdef KAVRO_HAVE_TTY
            return tty_main(nargs, args.data());
#else
            // Also reached by default on a terminal, as the choice above does not depend on the
            // build.
            std::fputs("kavrowrite: this build has no terminal front end; use --batch\n", stderr);
            return 2;
#endif
        case FrontEnd::gui:
#ifdef KAVRO_HAVE_GUI
            // Not null here: a failed load has either returned or left the choice unset.
            return desktop(nargs, args.data());
#else
            std::fputs("kavrowrite: this build has no desktop front end\n", stderr);
            return 2;
#endif
        case FrontEnd::unset:
            break;
    }
    std::fputs(
        "kavrowrite: standard input and output are not a terminal; "
        "use --batch to run without a display\n",
        stderr);
    return 2;
}
