// Key names, binding-table lookups and changes, the binding commands driven by piped keys, the
// support-file search and the start-up file's ownership check.
#include "bind.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "main.hpp"
#include "random.hpp"
#include "shell.hpp"
#include "term.hpp"

namespace fs = std::filesystem;

namespace {

int beeps = 0;
int count_beep()
{
    ++beeps;
    return 0;
}

// The editor on the batch driver, with the binding table and the key globals put back after
// each test, so that one test's bindings never leak into the next.
class BindTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        std::memcpy(saved_keytab.data(), keytab, sizeof(keytab));
        saved_keys = {reptc, abortc, quotec, sterm, isterm};
        start_editor();
        term.t_beep = count_beep;
        beeps = 0;
        take_messages();
    }
    void TearDown() override
    {
        std::memcpy(keytab, saved_keytab.data(), sizeof(keytab));
        reptc = saved_keys[0];
        abortc = saved_keys[1];
        quotec = saved_keys[2];
        sterm = saved_keys[3];
        isterm = saved_keys[4];
        clexec = FALSE;
    }

    // Runs a command with its answers taken from keys; -99 when it read past their end.
    static int run_command(CommandFn fn, const std::string& keys)
    {
        batch_set_input(keys);
        try {
            return fn(FALSE, 1);
        } catch (const EditorExit&) {
            return -99;
        }
    }

    static int used_slots()
    {
        int i = 0;
        while (keytab[i].k_type != BIND_NONE) ++i;
        return i;
    }

    std::array<KEYTAB, NBINDS> saved_keytab{};
    std::array<int, 5> saved_keys{};
};

std::string key_name(int c)
{
    char seq[NKEYNAME];
    return CMDSTR(c, seq);
}

// The bytes the batch input turns into key c (the 0, flags, character form for flagged keys;
// a mouse key carries its cell too).
std::string key_bytes(int c)
{
    if (c == (c & 0xFF))
        return std::string(1, static_cast<char>(c));
    if ((c & ~0xFF) == KEY_CTRL && (c & 0xFF) >= 0x40 && (c & 0xFF) <= 0x5F)
        return std::string(1, static_cast<char>((c & 0xFF) ^ 0x40));
    std::string bytes{'\0', static_cast<char>(c >> 8)};
    if (c & KEY_MOUSE)
        bytes += std::string{'\0', '\0'};
    return bytes + static_cast<char>(c & 0xFF);
}

// The key names of the command section of the binding list (up to its empty line).
std::multiset<std::string> listed_keys(BUFFER* list)
{
    std::multiset<std::string> keys;
    for (const std::string& line : buffer_lines(list)) {
        if (line.empty())
            break;
        std::size_t name_end = line[0] == ' ' ? 0 : line.find(' ');
        if (name_end == std::string::npos)
            continue;  // a command without keys
        keys.insert(line.substr(std::max<std::size_t>(25, name_end + 1)));
    }
    return keys;
}

}  // namespace

TEST(KeyNames, PrintAndParseEachOther)
{
    struct Case
    {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"^X^F", 0x0546},
        {"M-X", 0x0258},
        {"^@", KEY_CTRL | ' '},
        {"S-FNC", 0x2843},
        {"MS^m", 0x116D},
        {"A-S", 0x4053},
        {"^X", 0x0158},
        {"^X^", 0x045E},
        {"^X@", 0x0440},
        {"^X ", 0x0420},
        {"FN^B", 0x0942},
        {"^?", 0x013F},
        {"M- ", 0x0220},
        {"^[", 0x015B},
        {"a", 'a'},
        {"^", '^'},
        {"^XA-S-MSM-FN^x", 0x7F78},  // every prefix at once: the longest name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(STOCK(c.name), c.code);
        EXPECT_EQ(key_name(c.code), c.name);
    }
}

TEST(KeyNames, ParsingFoldsAndRefuses)
{
    INITCHARS();  // the case tables upper-case the letters
    struct Case
    {
        std::string name;
        int code;  // -1: not one key's name
    };
    const Case cases[] = {
        {"M-x", 0x0258},     // a meta letter is upper-cased
        {"^Xf", 0x0446},     // so is a ^X letter
        {"^a", 0x0161},      // a control letter keeps its case
        {"S-FNc", 0x2863},   // shifted function keys keep theirs
        {"\x01", 0x0141},    // a raw control character
        {"M-\x06", 0x0346},  //
        {"", -1},            // nothing
        {"hello", -1},       // text after the key
        {"^X^FF", -1},       //
        {"M-", -1},          // a prefix without its key
        {"FN", -1},          //
        {std::string(10000, 'a'), -1},
        {std::string(5000, 'M') + "-x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        EXPECT_EQ(STOCK(c.name.c_str()), c.code);
    }

    // Junk of every byte value parses or is refused without reading past its end.
    std::string junk;
    for (int i = 0; i < 10000; ++i) junk += static_cast<char>(1 + (i * 37) % 255);
    for (std::size_t len : {1u, 2u, 3u, 4u, 15u, 16u, 10000u}) {
        std::string name = junk.substr(0, len);
        int code = STOCK(name.c_str());
        EXPECT_TRUE(code == -1 || (code >= 0 && code <= 0x7FFF)) << len;
    }
}

TEST(KeyNames, EveryCodeFitsAndEveryDefaultKeyRoundTrips)
{
    for (int c = 0; c <= 0x7FFF; ++c) {
        char seq[32];
        std::memset(seq, 0x55, sizeof(seq));
        CMDSTR(c, seq);
        ASSERT_LT(std::strlen(seq), static_cast<std::size_t>(NKEYNAME)) << std::hex << c;
        for (std::size_t i = NKEYNAME; i < sizeof(seq); ++i)
            ASSERT_EQ(seq[i], 0x55) << "wrote past the name of " << std::hex << c;
    }
    for (int i = 0; keytab[i].k_type != BIND_NONE; ++i) {
        int code = keytab[i].k_code;
        EXPECT_EQ(STOCK(key_name(code).c_str()), code) << key_name(code);
    }
}

TEST(Lookups, CommandNamesByBinarySearch)
{
    for (int i = 0; i < numfunc; ++i) {
        CommandFn fn = FNCMATCH(names[i].n_name);
        ASSERT_NE(fn, nullptr) << names[i].n_name;
        // A routine with two names is named by the first in table order.
        KEYTAB kp{0, BIND_FUNCTION, {fn}};
        const char* name = GETFNAME(&kp);
        ASSERT_NE(name, nullptr);
        EXPECT_LE(std::strcmp(name, names[i].n_name), 0);
        EXPECT_EQ(FNCMATCH(name), fn);
    }
    for (const char* missing : {"", "a", "abort-comman", "abort-commandx", "zzz", "Abort-command"})
        EXPECT_EQ(FNCMATCH(missing), nullptr) << missing;
    EXPECT_EQ(GETFNAME(nullptr), nullptr);
    EXPECT_STREQ(TRANSBIND("^G"), "abort-command");
    EXPECT_STREQ(TRANSBIND("^XA-S-MSM-FN^x"), "ERROR");
    EXPECT_STREQ(TRANSBIND(std::string(300, 'x').c_str()), "ERROR");
}

TEST_F(BindTest, SetkeyBindsCommandsProceduresOrNothing)
{
    BUFFER* proc = BFIND("[stamp]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(proc, nullptr);
    KEYTAB hook{};
    EXPECT_EQ(setkey(&hook, "begin-macro"), TRUE);
    EXPECT_EQ(hook.k_type, BIND_FUNCTION);
    EXPECT_EQ(hook.k_ptr.fp, CTLXLP);
    EXPECT_EQ(setkey(&hook, "stamp"), TRUE);
    EXPECT_EQ(hook.k_type, BIND_BUFFER);
    EXPECT_EQ(hook.k_ptr.buf, proc);
    EXPECT_STREQ(GETFNAME(&hook), "[stamp]");

    take_messages();
    for (const std::string& bad : {std::string("no-such-thing"), std::string(200, 's')}) {
        EXPECT_EQ(setkey(&hook, bad.c_str()), FALSE);
        EXPECT_EQ(hook.k_ptr.buf, proc) << "a failed setting leaves the hook as it was";
    }
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"[No such function]", "[No such function]"}));

    EXPECT_EQ(setkey(&hook, ""), TRUE);
    EXPECT_EQ(hook.k_type, BIND_NONE);
    EXPECT_EQ(EXECKEY(&hook, FALSE, 1), TRUE);
}

TEST_F(BindTest, BindToKeyRebindsInPlaceOrAddsAtTheEnd)
{
    int before = used_slots();
    KEYTAB* slot = getbind(KEY_CTRL | 'G');
    ASSERT_NE(slot, nullptr);
    // ^X ( is bound by default; rebinding it keeps its slot.
    KEYTAB* lp = getbind(KEY_CTLX | '(');
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(run_command(BINDTOKEY, "end-macro\r\x18("), TRUE);
    EXPECT_EQ(getbind(KEY_CTLX | '('), lp);
    EXPECT_EQ(lp->k_ptr.fp, CTLXRP);
    EXPECT_EQ(used_slots(), before);

    // A new key goes into the end slot; ^X and a small letter is the capital's key.
    EXPECT_EQ(run_command(BINDTOKEY, "begin-macro\r\x18q"), TRUE);
    EXPECT_EQ(used_slots(), before + 1);
    EXPECT_EQ(&keytab[before], getbind(KEY_CTLX | 'Q'));
    EXPECT_EQ(keytab[before].k_ptr.fp, CTLXLP);
    EXPECT_EQ(keytab[before + 1].k_type, BIND_NONE);
}

TEST_F(BindTest, SingleKeyCommandsMoveTheirKeyAndGlobal)
{
    struct Case
    {
        const char* name;
        CommandFn fn;
        int* global;
    };
    const Case cases[] = {
        {"abort-command", CTRLG, &abortc},
        {"universal-argument", UNARG, &reptc},
        {"quote-character", QUOTE, &quotec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ctrl-A is read as typed, not as a prefixed key.
        ASSERT_EQ(run_command(BINDTOKEY, std::string(c.name) + "\r\x01"), TRUE);
        std::vector<int> keys;
        for (int i = 0; keytab[i].k_type != BIND_NONE; ++i)
            if (keytab[i].k_type == BIND_FUNCTION && keytab[i].k_ptr.fp == c.fn)
                keys.push_back(keytab[i].k_code);
        EXPECT_EQ(keys, std::vector<int>{KEY_CTRL | 'A'});
        EXPECT_EQ(*c.global, KEY_CTRL | 'A');
        std::memcpy(keytab, saved_keytab.data(), sizeof(keytab));
    }
}

TEST_F(BindTest, NewAbortKeyAbortsPromptsAndTheOldOneIsText)
{
    ASSERT_EQ(run_command(BINDTOKEY, "abort-command\r\x01"), TRUE);
    EXPECT_EQ(getbind(KEY_CTRL | 'G'), nullptr);
    char buf[NSTRING];
    batch_set_input("ab\x01");
    EXPECT_EQ(GETSTRING(buf, NSTRING, KEY_CTRL | 'M'), ABORT);
    batch_set_input("a\x07\r");
    EXPECT_EQ(GETSTRING(buf, NSTRING, KEY_CTRL | 'M'), TRUE);
    EXPECT_STREQ(buf, "a\x07");
}

TEST_F(BindTest, NewMetaKeyIsAPrefixAndTheSearchTerminator)
{
    ASSERT_EQ(run_command(BINDTOKEY, "meta-prefix\r\x01"), TRUE);
    EXPECT_EQ(sterm, KEY_CTRL | 'A');
    EXPECT_EQ(isterm, KEY_CTRL | 'A');
    batch_set_input(
        "\x01"
        "f"
        "\x1b"
        "f"
        "\x01\x06");
    EXPECT_EQ(GETCMD(), KEY_META | 'F');
    EXPECT_EQ(GETCMD(), KEY_META | 'F') << "the old meta key still works";
    EXPECT_EQ(GETCMD(), KEY_META | KEY_CTRL | 'F');
}

TEST_F(BindTest, FullTableRefusesOnlyNewKeys)
{
    // Keys no default binding uses, each typed as 0, flags, character.
    const int flag_sets[] = {KEY_ALT | KEY_SHIFT | KEY_FN, KEY_ALT | KEY_FN, KEY_ALT | KEY_SHIFT};
    int first_filler = used_slots();
    for (int i = first_filler, n = 0; i < NBINDS - 1; ++i, ++n) {
        keytab[i].k_code = flag_sets[n / 94] | (0x21 + n % 94);
        keytab[i].k_type = BIND_FUNCTION;
        keytab[i].k_ptr.fp = CTLXLP;
    }
    ASSERT_EQ(used_slots(), NBINDS - 1);
    take_messages();

    int existing = keytab[first_filler].k_code;
    EXPECT_EQ(run_command(BINDTOKEY, "end-macro\r" + key_bytes(existing)), TRUE);
    EXPECT_EQ(keytab[first_filler].k_ptr.fp, CTLXRP);
    EXPECT_EQ(used_slots(), NBINDS - 1);

    EXPECT_EQ(run_command(BINDTOKEY, "end-macro\r" + key_bytes(KEY_ALT | 'Z')), FALSE);
    EXPECT_EQ(getbind(KEY_ALT | 'Z'), nullptr);
    EXPECT_EQ(keytab[NBINDS - 1].k_type, BIND_NONE);
    // A single-key command with no key yet cannot get one either, and keeps its global.
    int old_quote = quotec;
    for (int i = 0; keytab[i].k_type != BIND_NONE; ++i)
        if (keytab[i].k_ptr.fp == QUOTE)
            keytab[i].k_ptr.fp = CTLXLP;
    EXPECT_EQ(run_command(BINDTOKEY, "quote-character\r" + key_bytes(KEY_ALT | 'Z')), FALSE);
    EXPECT_EQ(quotec, old_quote);
    std::vector<std::string> messages = take_messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Binding table FULL!"), 2);
}

TEST_F(BindTest, UnbindingFromTheMiddleKeepsTheRest)
{
    std::set<std::pair<int, CommandFn>> before;
    for (int i = 0; keytab[i].k_type != BIND_NONE; ++i)
        before.insert({keytab[i].k_code, keytab[i].k_ptr.fp});
    int count = used_slots();
    ASSERT_GE(count, 3);
    int middle = count / 2;
    KEYTAB removed = keytab[middle];
    KEYTAB last = keytab[count - 1];

    EXPECT_EQ(run_command(UNBINDKEY, key_bytes(removed.k_code)), TRUE);
    EXPECT_EQ(used_slots(), count - 1);
    EXPECT_EQ(keytab[middle].k_code, last.k_code);
    EXPECT_EQ(keytab[middle].k_ptr.fp, last.k_ptr.fp);
    EXPECT_EQ(getbind(removed.k_code), nullptr);
    before.erase({removed.k_code, removed.k_ptr.fp});
    std::set<std::pair<int, CommandFn>> after;
    for (int i = 0; keytab[i].k_type != BIND_NONE; ++i)
        after.insert({keytab[i].k_code, keytab[i].k_ptr.fp});
    EXPECT_EQ(after, before);

    // The binding list shows every remaining key once, and not the removed one.
    // The list pops up page by page; a blank goes on to the next page.
    ASSERT_EQ(run_command(DESBIND, std::string(50, ' ')), TRUE);
    BUFFER* list = BFIND("Binding list", FALSE, 0);
    ASSERT_NE(list, nullptr);
    std::multiset<std::string> listed = listed_keys(list);
    // Each command name lists the keys of its routine (a routine with two names twice).
    std::multiset<std::string> expected;
    for (int i = 0; i < numfunc; ++i)
        for (const auto& binding : after)
            if (binding.second == names[i].n_func)
                expected.insert(key_name(binding.first));
    EXPECT_EQ(listed, expected);

    take_messages();
    EXPECT_EQ(run_command(UNBINDKEY, key_bytes(removed.k_code)), FALSE);
    EXPECT_EQ(take_messages().back(), "[Key not bound]");
}

TEST_F(BindTest, DescribeKeyNamesTheKeyAndItsCommand)
{
    struct Case
    {
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        {"\x07", ": describe-key ^G abort-command"},
        {"\x18(", ": describe-key ^X( begin-macro"},
        {"\x1b\x19", ": describe-key M-^Y Not Bound"},
        {"\x18z", ": describe-key ^XZ Not Bound"},
    };
    UNBINDCHAR(KEY_CTLX | 'Z');
    UNBINDCHAR(KEY_META | KEY_CTRL | 'Y');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        take_messages();
        EXPECT_EQ(run_command(DESKEY, c.keys), TRUE);
        std::vector<std::string> messages = take_messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
    }
}

TEST_F(BindTest, AproposListsMatchingCommandsWithTheirKeys)
{
    ASSERT_EQ(run_command(APRO, "macro\r" + std::string(50, ' ')), TRUE);
    BUFFER* list = BFIND("Binding list", FALSE, 0);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> lines = buffer_lines(list);
    std::vector<std::string> expected_names;
    for (int i = 0; i < numfunc; ++i)
        if (std::strstr(names[i].n_name, "macro") != nullptr)
            expected_names.push_back(names[i].n_name);
    std::vector<std::string> listed_names;
    for (const std::string& line : lines) {
        if (line.empty())
            break;  // the procedures follow
        if (line[0] != ' ')
            listed_names.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(listed_names, expected_names);
    // "begin-macro" is listed with its key ^X(.
    bool found = false;
    for (const std::string& line : lines)
        found |= line.rfind("begin-macro", 0) == 0 && line.size() > 25 && line.substr(25) == "^X(";
    EXPECT_TRUE(found);
}

// A scratch directory with a home, a working directory and a PATH directory; the process's
// working directory, HOME and PATH are put back afterwards.
class FileSearchTest : public BindTest
{
   protected:
    void SetUp() override
    {
        BindTest::SetUp();
        old_cwd = fs::current_path();
        old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        char templ[] = "/tmp/kavro-bind-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        for (const char* dir : {"home", "work", "bin"}) fs::create_directories(root / dir);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("PATH", ("/nonexistent::" + (root / "bin").string()).c_str(), 1);
        fs::current_path(root / "work");
    }
    void TearDown() override
    {
        fs::current_path(old_cwd);
        setenv("HOME", old_home.c_str(), 1);
        setenv("PATH", old_path.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
        BindTest::TearDown();
    }
    void write_file(const fs::path& path, const std::string& text, mode_t mode = 0644)
    {
        std::ofstream(path) << text;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    fs::path root;
    fs::path old_cwd;
    std::string old_home;
    std::string old_path;
};

TEST_F(FileSearchTest, HomeComesFirstThenWorkingDirectoryThenPath)
{
    write_file(root / "home" / "x.rc", "");
    write_file(root / "work" / "x.rc", "");
    write_file(root / "bin" / "y.rc", "");
    EXPECT_STREQ(FLOOK("x.rc", TRUE), (root / "home" / "x.rc").c_str());
    EXPECT_STREQ(FLOOK("x.rc", FALSE), "x.rc");
    EXPECT_STREQ(FLOOK("y.rc", TRUE), (root / "bin" / "y.rc").c_str());
    EXPECT_EQ(FLOOK("z.rc", TRUE), nullptr);

    // A name with a directory part is taken as it is: no search.
    fs::create_directories(root / "home" / "sub");
    write_file(root / "home" / "sub" / "x.rc", "");
    EXPECT_EQ(FLOOK("sub/x.rc", TRUE), nullptr);
    EXPECT_STREQ(FLOOK("../home/sub/x.rc", FALSE), "../home/sub/x.rc");
    // A directory of the name is no file.
    fs::create_directories(root / "work" / "d.rc");
    EXPECT_EQ(FLOOK("d.rc", FALSE), nullptr);
    // A name longer than any path is refused, not cut.
    EXPECT_EQ(FLOOK(std::string(NFILEN + 10, 'x').c_str(), TRUE), nullptr);
}

// After the user's own places, the program's own directories come before any installed data
// directory: beside the binary, the build tree's data/, its installation's share directory, and
// only then the configured share directory, so that a stale installed file never wins.
TEST_F(FileSearchTest, ProgramDirectoriesComeBeforeInstalledData)
{
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path installed = KAVRO_DATADIR;
    std::vector<fs::path> made;  // the outermost directory each one needed, removed afterwards
    struct Cleanup
    {
        std::vector<fs::path>& made;
        ~Cleanup()
        {
            std::error_code ec;
            for (const fs::path& dir : made) fs::remove_all(dir, ec);
        }
    } cleanup{made};
    auto make = [&made](const fs::path& dir) {
        fs::path outer = dir.lexically_normal();
        while (!fs::exists(outer.parent_path())) outer = outer.parent_path();
        std::error_code ec;
        if (!fs::exists(outer))
            made.push_back(outer);
        fs::create_directories(dir, ec);
        return !ec && access(dir.c_str(), W_OK) == 0;
    };
    std::vector<fs::path> order = {exe, exe / "data", exe / ".." / "share" / "kavrowrite"};
    for (const fs::path& dir : order) ASSERT_TRUE(make(dir)) << dir;
    // The configured directory lies outside the build tree: only where the test may write it.
    const bool installed_too = make(installed);
    if (installed_too)
        order.push_back(installed);

    const std::string name = "kavro-order-" + std::to_string(getpid()) + ".rc";
    for (const fs::path& dir : order) write_file(dir / name, "");
    struct RemoveFiles
    {
        const std::vector<fs::path>& dirs;
        const std::string& name;
        ~RemoveFiles()
        {
            std::error_code ec;
            for (const fs::path& dir : dirs) fs::remove(dir / name, ec);
        }
    } remove_files{order, name};
    for (const fs::path& dir : order) {
        SCOPED_TRACE(dir.string());
        const char* found = FLOOK(name.c_str(), TRUE);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(fs::canonical(found), fs::canonical(dir / name));
        fs::remove(dir / name);
    }
    EXPECT_EQ(FLOOK(name.c_str(), TRUE), nullptr);
    if (!installed_too)
        GTEST_SKIP() << installed << " cannot be written here: only the build tree was checked";
}

TEST_F(FileSearchTest, StartupFileElsewhereThanHomeMustBeTheUsersOwn)
{
    struct Case
    {
        const char* name;
        mode_t mode;
        bool other_owner;
        const char* message;  // null: it runs
    };
    const Case cases[] = {
        {"private", 0600, false, nullptr},
        {"group-writable", 0664, false, "[Not running kavro.rc: writable by others]"},
        {"world-writable", 0646, false, "[Not running kavro.rc: writable by others]"},
        {"someone else's", 0644, true, "[Not running kavro.rc: not owned by you]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.other_owner && geteuid() != 0)
            GTEST_SKIP() << "giving a file to another user needs root (the last row)";
        fs::path rc = root / "work" / "kavro.rc";
        write_file(rc, "bind-to-key begin-macro FN9\n", c.mode);
        if (c.other_owner) {
            ASSERT_EQ(chown(rc.c_str(), 65534, 65534), 0);
        }
        UNBINDCHAR(KEY_FN | '9');
        take_messages();
        int status = STARTUP("");
        std::vector<std::string> messages = take_messages();
        if (c.message != nullptr) {
            EXPECT_EQ(status, FALSE);
            EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end());
            EXPECT_EQ(getbind(KEY_FN | '9'), nullptr) << "the file ran";
        } else {
            EXPECT_EQ(status, TRUE);
            EXPECT_NE(getbind(KEY_FN | '9'), nullptr) << "the file did not run";
        }
        fs::remove(rc);
    }
}

TEST_F(FileSearchTest, StartupFileInHomeOrNamedRunsAsAsked)
{
    // The same file in HOME, or named explicitly, runs whoever may write it.
    write_file(root / "home" / "kavro.rc", "bind-to-key begin-macro FN9\n", 0666);
    UNBINDCHAR(KEY_FN | '9');
    EXPECT_EQ(STARTUP(""), TRUE);
    EXPECT_NE(getbind(KEY_FN | '9'), nullptr);
    write_file(root / "work" / "mine", "bind-to-key begin-macro FN8\n", 0666);
    EXPECT_EQ(STARTUP("mine"), TRUE);
    EXPECT_NE(getbind(KEY_FN | '8'), nullptr);
    // No start-up file at all is no error.
    fs::remove(root / "home" / "kavro.rc");
    EXPECT_EQ(STARTUP(""), TRUE);
}

TEST_F(FileSearchTest, HelpWithoutItsFileSaysSo)
{
    // The search has no HOME step for help and finds nothing in the scratch directories; the
    // data directories may hold it, so only a missing file is checked by name.
    if (FLOOK("kavro.hlp", FALSE) != nullptr)
        GTEST_SKIP() << "kavro.hlp is installed on this machine";
    take_messages();
    EXPECT_EQ(HELP(FALSE, 1), FALSE);
    EXPECT_EQ(take_messages().back(), "[Help file is not online]");
}

TEST_F(FileSearchTest, ShippedStartupFileRunsCleanly)
{
    fs::path rc =
        fs::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "kavro.rc";
    ASSERT_TRUE(fs::exists(rc)) << rc;
    UNBINDCHAR(KEY_FN | '1');
    take_messages();
    EXPECT_EQ(STARTUP(rc.c_str()), TRUE);
    for (const std::string& message : take_messages())
        EXPECT_NE(message.substr(0, 1), "%") << message;
    KEYTAB* f1 = getbind(KEY_FN | '1');
    ASSERT_NE(f1, nullptr);
    EXPECT_STREQ(GETFNAME(f1), "help");
}

TEST_F(BindTest, KeyBoundToADeletedProcedureRunsNothing)
{
    // A stale binding once ran the freed buffer of a deleted procedure.
    BUFFER* proc = BFIND("[stamp]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(proc, nullptr);
    ASSERT_EQ(run_command(MACROTOKEY, "stamp\r" + key_bytes(KEY_ALT | 'Z')), TRUE);
    KEYTAB* kp = getbind(KEY_ALT | 'Z');
    ASSERT_NE(kp, nullptr);
    EXPECT_EQ(kp->k_type, BIND_BUFFER);
    EXPECT_STREQ(GETFNAME(kp), "[stamp]");
    KEYTAB copy = *kp;  // a record outside the table, as a hook is
    ASSERT_EQ(ZOTBUF(proc), TRUE);
    EXPECT_EQ(getbind(KEY_ALT | 'Z'), nullptr);
    take_messages();
    EXPECT_EQ(EXECKEY(&copy, FALSE, 1), FALSE);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"[No such function]"});
    EXPECT_EQ(GETFNAME(&copy), nullptr);
    EXPECT_STREQ(TRANSBIND("A-Z"), "ERROR");

    take_messages();
    EXPECT_EQ(run_command(MACROTOKEY, "nothing\r"), FALSE);
    EXPECT_EQ(take_messages().back(), "Macro not defined");
}
