// The key reader and the prompts: key codes from raw units, keyboard-macro recording and
// playback, prefixed command keys, string editing with its echo, name completion and file-name
// completion, all driven by piped input units.
#include "input.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "bind.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "main.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace fs = std::filesystem;

namespace {

// Global, because the terminal hooks are plain functions with nowhere to keep state. SetUp zeroes
// it, and table tests that check beeps zero it again for each case.
int beeps = 0;
std::string echoed;  // what reached the terminal's character output

int count_beep()
{
    ++beeps;
    return 0;
}

int record_putchar(int c)
{
    echoed += static_cast<char>(c);
    return 0;
}

// A key code, not the raw unit: typing \r yields this value through CTOEC, and the readers take
// their terminator in this form.
constexpr int enter = KEY_CTRL | 'M';

class InputTest : public ::testing::Test
{
   protected:
    // All of this is global editor state, so a test that leaves a macro recording or switches
    // discmd or disinp off would otherwise change the tests that run after it.
    void SetUp() override
    {
        start_editor();
        term.t_beep = count_beep;
        term.t_putchar = record_putchar;
        beeps = 0;
        kbdmode = KBD_STOP;
        clexec = FALSE;
        discmd = disinp = TRUE;
        take_messages();
    }

    // Feeds units and reads them back with the given reader; end of input throws out of it.
    template <class Reader>
    static auto with_input(const std::string& units, Reader reader)
    {
        batch_set_input(units);
        // Clearing the echo and the column here makes the recorded text and ttcol count from the
        // start of this one answer. A test that bypasses this helper has to reset them itself.
        echoed.clear();
        ttcol = 0;
        return reader();
    }

    struct Answer
    {
        int status;
        std::string text;
    };
    // The buffer is not initialised, so GETSTRING must leave a terminated string on every path,
    // including an abort. An nbuf above NSTRING would let it write past the end.
    static Answer read_answer(const std::string& keys, int nbuf = NSTRING, int eol = enter)
    {
        char buf[NSTRING];
        int status = with_input(keys, [&] { return GETSTRING(buf, nbuf, eol); });
        return {status, buf};
    }
};

// An extended key arrives as three units: a zero, the modifier bits from the high byte of the key
// code, then the key's letter. The braces build the string by length, so the leading zero does not
// end it as it would in a C string.
std::string fn_key(char c)
{
    return std::string{'\0', static_cast<char>(KEY_FN >> 8), c};
}

}  // namespace

TEST(KeyCodes, CharacterAndKeyCodeConvertBothWays)
{
    EXPECT_EQ(CTOEC(0), KEY_CTRL | ' ');
    EXPECT_EQ(ECTOC(KEY_CTRL | ' '), 0);
    EXPECT_EQ(CTOEC('\r'), KEY_CTRL | 'M');
    EXPECT_EQ(CTOEC(0x7F), KEY_CTRL | '?');
    // The control bit folds 'K' (0x4B) down to 0x0B while the meta bit stays in the result; in the
    // next check the function and shift bits are dropped.
    EXPECT_EQ(ECTOC(KEY_META | KEY_CTRL | 'K'), KEY_META | 0x0B);
    EXPECT_EQ(ECTOC(KEY_FN | KEY_SHIFT | 'P'), 'P');
    // Checks all 256 unit values, so bytes above 0x7F must come back unchanged and not as negative
    // numbers.
    for (int c = 0; c <= 0xFF; ++c) EXPECT_EQ(ECTOC(CTOEC(c)), c) << c;
}

TEST_F(InputTest, RawUnitsBecomeKeyCodes)
{
    struct Case
    {
        const char* name;
        std::string units;
        int code;
        int x, y;  // mouse cell, -1 when not a mouse key
    };
    // The second unit of an extended key carries the modifiers: 0x08 gives KEY_FN and 0x09 adds
    // KEY_CTRL, while 0x10 gives KEY_MOUSE and 0x30 adds KEY_SHIFT. A mouse key has two more
    // units, column then row, before its letter.
    const Case cases[] = {
        {"letter", "a", 'a', -1, -1},
        {"control", "\x01", KEY_CTRL | 'A', -1, -1},
        {"delete", "\x7f", KEY_CTRL | '?', -1, -1},
        {"escape", "\x1b", KEY_CTRL | '[', -1, -1},
        {"high byte", "\xe4", 0xE4, -1, -1},
        {"function key", fn_key('P'), KEY_FN | 'P', -1, -1},
        {"ctrl function key", std::string{'\0', 0x09, 'F'}, KEY_FN | KEY_CTRL | 'F', -1, -1},
        {"extended control byte", std::string{'\0', 0x08, 0x02}, KEY_FN | KEY_CTRL | 'B', -1, -1},
        {"mouse press", std::string{'\0', 0x10, 5, 7, 'a'}, KEY_MOUSE | 'a', 5, 7},
        {"shift mouse move", std::string{'\0', 0x30, 12, 3, 'm'}, KEY_MOUSE | KEY_SHIFT | 'm', 12,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With -1 set beforehand, a key that is not a mouse key shows that it left the mouse
        // position alone.
        xpos = ypos = -1;
        EXPECT_EQ(with_input(c.units, [] { return GETKEY(); }), c.code);
        EXPECT_EQ(xpos, c.x);
        EXPECT_EQ(ypos, c.y);
    }
}

TEST_F(InputTest, PrefixKeysFoldIntoTheNextKey)
{
    struct Case
    {
        std::string units;
        int code;
    };
    // Escape becomes KEY_META and 0x18 becomes KEY_CTLX. The letter after a prefix is made upper
    // case, so f and F give one code, but a plain q stays lower case. Some literals are split
    // because a \x escape swallows all hex digits that follow, and f is one.
    const Case cases[] = {
        {"\x1b"
         "f",
         KEY_META | 'F'},
        {"\x1b"
         "F",
         KEY_META | 'F'},
        {"\x1b\x06", KEY_META | KEY_CTRL | 'F'},
        {"\x18\x06", KEY_CTLX | KEY_CTRL | 'F'},
        {"\x18"
         "f",
         KEY_CTLX | 'F'},
        {"\x18" + fn_key('P'), KEY_CTLX | KEY_FN | 'P'},
        {"q", 'q'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(with_input(c.units, [] { return GETCMD(); }), c.code);
    }
}

TEST_F(InputTest, RecordingStopsWithABeepAt255Units)
{
    kbdmode = KBD_RECORD;
    // All three at the start of kbdm mean an empty recording; kbdend then moves on with each
    // stored unit.
    kbdptr = kbdend = kbdm;
    std::string units(300, 'x');
    for (int i = 0; i < 300; ++i) units[i] = static_cast<char>('a' + i % 26);
    batch_set_input(units);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(TGETC(), 'a' + i % 26);
        // At i == 253, 254 units have been stored and recording must still be on. The 255th unit
        // is stored too and ends it, while the reader goes on delivering the remaining 45.
        if (i == 253) {
            EXPECT_EQ(kbdmode, KBD_RECORD);
        }
    }
    EXPECT_EQ(kbdmode, KBD_STOP);
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(kbdend - kbdm, 255);
    // The last slot holds the 255th unit itself: 254 % 26 is 20, so it is 'u'.
    EXPECT_EQ(kbdm[254], 'a' + 254 % 26);
}

TEST_F(InputTest, PlaybackRepeatsThenReadsTheTerminal)
{
    kbdm[0] = 'a';
    kbdm[1] = 0;  // an extended key is replayed unit by unit
    kbdm[2] = KEY_FN >> 8;
    kbdm[3] = 'P';
    kbdend = kbdm + 4;
    kbdptr = kbdm;
    // Four stored units make two keys, so three repeats give the six keys read below; the seventh
    // read finds the macro used up, switches to KBD_STOP and takes z from the terminal.
    kbdrep = 3;
    kbdmode = KBD_PLAY;
    lastkey = 'q';
    batch_set_input("z");
    std::vector<int> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(GETKEY());
    EXPECT_EQ(lastkey, 'q') << "playback is not terminal input";
    keys.push_back(GETKEY());
    EXPECT_EQ(keys,
              (std::vector<int>{'a', KEY_FN | 'P', 'a', KEY_FN | 'P', 'a', KEY_FN | 'P', 'z'}));
    EXPECT_EQ(kbdmode, KBD_STOP);
    EXPECT_EQ(lastkey, 'z');

    // Nothing recorded: the playback ends at once.
    kbdend = kbdptr = kbdm;
    kbdrep = 3;
    kbdmode = KBD_PLAY;
    batch_set_input("y");
    EXPECT_EQ(TGETC(), 'y');
    EXPECT_EQ(kbdmode, KBD_STOP);
}

TEST_F(InputTest, PushedBackUnitComesFirst)
{
    // cpending says that charpending holds a unit. TGETC hands it out ahead of the queued input
    // and clears the flag, or the second read would give k again.
    cpending = TRUE;
    charpending = 'k';
    batch_set_input("m");
    EXPECT_EQ(TGETC(), 'k');
    EXPECT_EQ(TGETC(), 'm');
}

TEST_F(InputTest, StringEditingQuotingAndEcho)
{
    struct Case
    {
        const char* name;
        std::string keys;
        int status;
        std::string text;
        std::string echo;
        // The size includes the terminating zero: 4 keeps "abc" of "abcdef", and 3 cuts the
        // inserted name "FNP" to "FN".
        int nbuf = NSTRING;
    };
    // An empty answer ended by Enter gives FALSE, but Ctrl-K gives TRUE with an empty text and
    // leaves the echo standing. Erasing one column echoes "\b \b", so a character shown wider
    // takes more: the quoted Enter shows as <NL> and is wiped in steps of 1, 1 and 2 columns, four
    // in all. 0x11 is the quote key.
    const Case cases[] = {
        {"plain", "abc\r", TRUE, "abc", "abc"},
        {"empty enter", "\r", FALSE, "", ""},
        {"ctrl-k empties and accepts", "abc\x0b", TRUE, "", "abc"},
        {"backspace",
         "abc\x08"
         "d\r",
         TRUE, "abd", "abc\b \bd"},
        {"delete key", "ab\x7f\r", TRUE, "a", "ab\b \b"},
        {"backspace on empty", "\x08x\r", TRUE, "x", "x"},
        {"ctrl-u", "abc\x15xy\r", TRUE, "xy", "abc\b \b\b \b\b \bxy"},
        {"quoted enter", "a\x11\r\r", TRUE, "a\r", "a<NL>"},
        {"quoted enter erased", "a\x11\r\x08\r", TRUE, "a", "a<NL>\b \b\b \b\b\b  \b\b"},
        {"quoted control", "\x11\x07\r", TRUE, "\x07", "^G"},
        {"quoted control erased", "\x11\x01\x08\r", FALSE, "", "^A\b \b\b \b"},
        {"quoted escape", "\x11\x1b\r", TRUE, "\x1b", "^["},
        {"quoted quote", "\x11\x11\r", TRUE, "\x11", "^Q"},
        {"quoted backspace", "\x11\x08\r", TRUE, "\x08", "^H"},
        {"quoted function key", "\x11" + fn_key('P') + "\r", TRUE, "FNP", "FNP"},
        {"function key ignored", fn_key('P') + "x\r", TRUE, "x", "x"},
        {"mouse key ignored", std::string{'\0', 0x10, 1, 2, 'a'} + "x\r", TRUE, "x", "x"},
        {"meta key inserts its letter", "\x1bx\r", TRUE,
         "\x1b"
         "x",
         "^[x"},
        {"full answer drops the rest", "abcdef\r", TRUE, "abc", "abc", 4},
        {"function key name cut", "\x11" + fn_key('P') + "\r", TRUE, "FN", "FN", 3},
        {"abort", "ab\x07", ABORT, "ab", "ab[Aborted]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = read_answer(c.keys, c.nbuf);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(echoed, c.echo);
    }
}

int probed_col = -1;
// Records the echo column whenever "!" is typed.
ExtraKey probe_column(int c, const char*, int, std::string&)
{
    // Returning not_taken leaves the key to the normal editing; taken uses it up, so the "!" does
    // not move the column being measured.
    if (c != '!')
        return ExtraKey::not_taken;
    probed_col = ttcol;
    return ExtraKey::taken;
}

TEST_F(InputTest, EchoColumnsFollowTheAnswer)
{
    char buf[NSTRING];
    std::vector<int> cols;
    // The four strings differ in the number of Backspaces before the "!". The full answer ends at
    // column 8; taking back b leaves 7, then ^A leaves 5, then <NL> leaves 1.
    for (const char* keys : {"a\x11\r\x11\x01"
                             "b!\r",
                             "a\x11\r\x11\x01"
                             "b\x08!\r",
                             "a\x11\r\x11\x01"
                             "b\x08\x08!\r",
                             "a\x11\r\x11\x01"
                             "b\x08\x08\x08!\r"}) {
        batch_set_input(keys);
        ttcol = 0;
        probed_col = -1;
        read_string(nullptr, buf, NSTRING, enter, probe_column);
        cols.push_back(probed_col);
    }
    // a <NL> ^A b take 1, 4, 2 and 1 columns.
    EXPECT_EQ(cols, (std::vector<int>{8, 7, 5, 1}));
    disinp = FALSE;
    Answer a = read_answer("xyz\r");
    EXPECT_EQ(a.text, "xyz");
    EXPECT_EQ(echoed, "") << "nothing is echoed with disinp off";
}

TEST_F(InputTest, QuotedTerminatorIsText)
{
    // Escape is the terminator here. The first one follows the quote key and goes into the text,
    // the second ends the answer. The literal is split because b is a hex digit.
    Answer a = read_answer(
        "a\x11\x1b"
        "b\x1b",
        NSTRING, KEY_CTRL | '[');
    EXPECT_EQ(a.status, TRUE);
    EXPECT_EQ(a.text,
              "a\x1b"
              "b");
}

TEST_F(InputTest, CommandNamesCompleteToTheCommonPrefix)
{
    // "desc" is shared by the describe commands: a blank extends it to "describe-" and lists
    // them; then "k" and a blank complete "describe-key" and accept it.
    char* answer = with_input(
        "desc k ", [] { return COMPLETE(": ", nullptr, CompleteKind::command, NSTRING); });
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "describe-key");
    BUFFER* list = BFIND("[Completion list]", FALSE, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->b_flag & BUF_INVISIBLE);
    std::vector<std::string> expected;
    // The expected list is built from the command table itself, so a new describe command needs no
    // change here, but the pop-up must keep the table's order.
    for (int i = 0; i < numfunc; ++i)
        if (std::strncmp(names[i].n_name, "describe-", 9) == 0)
            expected.push_back(names[i].n_name);
    // With a single match the blank would have completed the name at once and shown no list.
    ASSERT_GE(expected.size(), 2u);
    std::vector<std::string> lines = buffer_lines(list);
    if (!lines.empty() && lines.back().find_first_not_of('-') == std::string::npos)
        lines.pop_back();  // the pop-up's closing rule
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(beeps, 0);
}

TEST_F(InputTest, CommandNameCompletionCases)
{
    struct Case
    {
        const char* name;
        std::string keys;
        const char* answer;  // null: aborted
        int beeps;
    };
    // A blank, Tab or Escape accepts the name when one candidate is left, so those cases need no
    // Enter. Enter takes the text as typed, even "zz", which matches nothing; the beep there comes
    // from the blank before it.
    const Case cases[] = {
        {"unique prefix and tab", "begin-m\t", "begin-macro", 0},
        {"unique prefix and escape", "unbind-k\x1b", "unbind-key", 0},
        {"whole name and enter", "nop\r", "nop", 0},
        {"no candidate beeps", "zz \r", "zz", 1},
        {"blanks and controls never enter", "n\x01o p", "nop", 0},
        {"backspace", "nox\x08p\r", "nop", 0},
        {"ctrl-u", "abc\x15nop\r", "nop", 0},
        {"function keys ignored", fn_key('P') + "nop\r", "nop", 0},
        {"abort", "be\x07", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        char* answer = with_input(
            c.keys, [] { return COMPLETE(": ", nullptr, CompleteKind::command, NSTRING); });
        if (c.answer == nullptr) {
            EXPECT_EQ(answer, nullptr);
        } else {
            EXPECT_STREQ(answer, c.answer);
        }
        EXPECT_EQ(beeps, c.beeps);
    }
    EXPECT_EQ(with_input("begin-m \r", [] { return GETNAME(": "); }), CTLXLP);
    // Enter does not complete a prefix, and no command is called just "begin", so the lookup gives
    // null.
    EXPECT_EQ(with_input("begin\r", [] { return GETNAME(": "); }), nullptr);
}

TEST_F(InputTest, BufferNamesCompleteAndTakeTheDefault)
{
    for (const char* name : {"alpha1", "alpha2", "beta"}) ASSERT_NE(BFIND(name, TRUE, 0), nullptr);
    struct Case
    {
        const char* name;
        std::string keys;
        const char* defval;
        const char* answer;
    };
    // The default is used when Enter finds nothing typed. In "al\t2\t" the first Tab extends to
    // "alpha", where the two names part; the 2 leaves one candidate and the second Tab accepts it.
    const Case cases[] = {
        {"enter takes the default", "\r", "main", "main"},
        {"typed text beats the default", "beta\r", "main", "beta"},
        {"unique", "b\t", nullptr, "beta"},
        {"common prefix, then unique", "al\t2\t", nullptr, "alpha2"},
        {"thirty-one characters at most", std::string(40, 'q') + "\r", nullptr,
         "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* answer = with_input(
            c.keys, [&] { return COMPLETE("Use buffer", c.defval, CompleteKind::buffer, NBUFN); });
        ASSERT_NE(answer, nullptr);
        EXPECT_STREQ(answer, c.answer);
    }
    EXPECT_EQ(with_input("bet\t", [] { return GETCBUF("Use buffer", nullptr, FALSE); }),
              BFIND("beta", FALSE, 0));
}

TEST_F(InputTest, PromptShowsDefaultAndTerminator)
{
    struct Case
    {
        const char* defval;
        int eol;
        int col;
        std::string text;
    };
    // The column is where the cursor stands after the prompt: "Search" is 6 and "<NL>: " another
    // 6, giving 12. With "[abc]<META>: " it is 6 + 13 = 19. A control character in the default
    // counts at its shown width, so "[a<NL>b]<NL>: " adds 14 for 20. An empty default shows no
    // brackets.
    const Case cases[] = {
        {nullptr, enter, 12, "<NL>: "},
        {"abc", KEY_CTRL | '[', 19, "[abc]<META>: "},
        {"", KEY_CTRL | 'S', 12, "<^S>: "},
        {"a\rb", enter, 20, "[a<NL>b]<NL>: "},
    };
    for (const Case& c : cases) {
        echoed.clear();
        ttcol = 0;
        EXPECT_EQ(MLPROMPT("Search", c.defval, c.eol), c.col);
        // The prompt itself goes through mlwrite; what follows it is echoed character by character.
        EXPECT_NE(echoed.find(c.text), std::string::npos) << echoed;
    }
    discmd = FALSE;
    EXPECT_EQ(MLPROMPT("Search", "abc", enter), 0);
}

TEST_F(InputTest, EchoStringStopsAtTheLimit)
{
    echoed.clear();
    EXPECT_EQ(ECHOSTRING(nullptr, 7, 64), 7);
    EXPECT_EQ(ECHOSTRING("ab\x01", 0, 64), 4);
    EXPECT_EQ(echoed, "ab^A");
    echoed.clear();
    // Starting at column 60 with limit 64, a to d fill columns 60 to 63. The "$" marking the cut
    // goes in column 64, so the returned column is 65, one past the limit.
    EXPECT_EQ(ECHOSTRING("abcdefgh", 60, 64), 65);
    EXPECT_EQ(echoed, "abcd$");
}

// A scratch working directory with a few files and a directory.
class FileNameTest : public InputTest
{
   protected:
    void SetUp() override
    {
        // This override replaces the base one, so the editor and the terminal hooks must be set up
        // by an explicit call.
        InputTest::SetUp();
        // Taken before the assertion below, because TearDown runs even when SetUp fails and needs
        // a directory to return to.
        old_cwd = fs::current_path();
        // mkdtemp writes the generated name over the X's, so this has to be a writable array.
        char templ[] = "/tmp/kavro-input-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        for (const char* name : {"apple.txt", "apricot.txt", "cherry", "banana/inside"}) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name) << "x\n";
        }
        fs::current_path(root);
    }
    void TearDown() override
    {
        // The process leaves the scratch directory before it is deleted; otherwise later tests
        // would start in a directory that no longer exists.
        fs::current_path(old_cwd);
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        fs::remove_all(root, ec);
    }
    fs::path root;
    fs::path old_cwd;
};

TEST_F(FileNameTest, TabCompletesFileNames)
{
    struct Case
    {
        const char* name;
        std::string keys;
        const char* answer;
        int beeps;
    };
    // Unlike command and buffer names, a file name is not accepted by Tab, so each case ends with
    // Enter. Tab on "a" extends to "ap" silently, but on "ap" it can add nothing and beeps. A null
    // answer stands for the full path of cherry, which is known only at run time.
    const Case cases[] = {
        {"unique file", "ch\t\r", "cherry", 0},
        {"directory gets its slash", "b\t\r", "banana/", 0},
        {"into the directory", "b\ti\t\r", "banana/inside", 0},
        {"common prefix", "a\t\r", "ap", 0},
        {"nothing more in common", "ap\t\r", "ap", 1},
        {"no candidate", "zz\t\r", "zz", 1},
        {"quoted tab is text", "a\x11\t\r", "a\t", 0},
        {"absolute directory", (root.string() + "/che\t\r"), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        char buf[NFILEN];
        int status = with_input(c.keys, [&] { return read_file_name("Find file: ", buf, NFILEN); });
        EXPECT_EQ(status, TRUE);
        EXPECT_EQ(std::string(buf), c.answer != nullptr ? c.answer : (root / "cherry").string());
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(FileNameTest, QuestionMarkListsCandidates)
{
    char buf[NFILEN];
    // The "?" lists the candidates for "ap" and does not enter the answer; the r then makes "apr",
    // which Tab completes.
    int status = with_input("ap?r\t\r", [&] { return read_file_name("Find file: ", buf, NFILEN); });
    EXPECT_EQ(status, TRUE);
    EXPECT_STREQ(buf, "apricot.txt");
    BUFFER* list = BFIND("[Completion list]", FALSE, 0);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> lines = buffer_lines(list);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "apple.txt");
    EXPECT_EQ(lines[1], "apricot.txt");
}

TEST_F(FileNameTest, FileDialogFallbackCompletesOnlyWhenTyped)
{
    // Typed at the keyboard, Tab completes and the name becomes a full path.
    char* name = with_input("ch\t\r", [] { return GTFILENAME("Find file: "); });
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), (root / "cherry").string());
    // While a keyboard macro records, Tab is text, so that playback does not depend on the files.
    kbdmode = KBD_RECORD;
    kbdptr = kbdend = kbdm;
    name = with_input("ch\t\r", [] { return GTFILENAME("Find file: "); });
    // Recording ends before the assertion, which leaves the test on failure, and before the last
    // read, so that the abort key is not recorded.
    kbdmode = KBD_STOP;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), (root / "ch\t").string());
    EXPECT_EQ(with_input("\x07", [] { return GTFILENAME("Find file: "); }), nullptr);
}
