// The buffer cipher: its own inverse from the same state, printable characters stay printable,
// other bytes pass untouched without moving the state; an encrypted buffer written and read back
// gives its text again; the key is neither echoed nor left in the process's argument list.
#include "crypt.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "editor_fixture.hpp"
#include "file.hpp"
#include "file_helpers.hpp"
#include "globals.hpp"
#include "shell.hpp"

namespace {

using namespace std::string_literals;

// Runs a text through the cipher from the zero state and returns the result. CRYPT changes its
// buffer in place and carries its state from call to call, so the call with a null pointer must
// come first to reset it. The argument is taken by value, which leaves the caller's text intact
// for comparison. As the cipher is its own inverse from equal states, applying this function twice
// gives the text back, and the tests without files build on that; the file tests reach the same
// cipher through WRITEOUT and READIN.
std::string crypted(std::string text)
{
    CRYPT(nullptr, 0);
    CRYPT(text.data(), static_cast<unsigned>(text.size()));
    return text;
}

std::string all_bytes()
{
    std::string bytes;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
    return bytes;
}

std::string printable_only(const std::string& text)
{
    std::string kept;
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    for (char c : text)
        if (c >= 0x20 && c <= 0x7E)
            kept += c;
    return kept;
}

}  // namespace

TEST(Crypt, TwiceFromTheZeroStateGivesTheTextBack)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::string random_text;
    for (int i = 0; i < 5000; ++i) random_text += static_cast<char>(gen() & 0xFF);
    const std::string texts[] = {"",          "a",        "Hello, World!", std::string(300, 'z'),
                                 all_bytes(), random_text};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        std::string once = crypted(text);
        EXPECT_TRUE(crypted(once) == text);
        // A very short text could come out unchanged by chance, so "a" is left out while "Hello,
        // World!" with 13 printable characters is checked.
        if (printable_only(text).size() > 8) {
            EXPECT_NE(once, text) << "printable text must change";
        }
    }
}

TEST(Crypt, PrintableStaysPrintableAndOtherBytesPassUnchanged)
{
    // Doubling the set sends each byte value through at two different places in the stream.
    std::string text = all_bytes() + all_bytes();
    std::string once = crypted(text);
    ASSERT_EQ(once.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char in = static_cast<unsigned char>(text[i]);
        unsigned char out = static_cast<unsigned char>(once[i]);
        if (in >= 0x20 && in <= 0x7E) {
            EXPECT_TRUE(out >= 0x20 && out <= 0x7E) << "byte " << int(in) << " gave " << int(out);
        } else {
            EXPECT_EQ(out, in);
        }
    }
}

TEST(Crypt, NonPrintableBytesDoNotMoveTheState)
{
    std::string plain = crypted("abcdefgh");
    // The literal is split so that a hex escape does not swallow a following letter: \x7f directly
    // before e would be read as one escape. The s suffix keeps the embedded zero byte, which would
    // otherwise end the string.
    std::string mixed = crypted(
        "a\tb\nc\0d\x7f"
        "e\x80\xff"
        "f\x1a"
        "gh"s);
    EXPECT_EQ(printable_only(mixed), plain);
}

TEST(Crypt, TheStartingStateMatters)
{
    std::string text = "the same text under two keys";
    CRYPT(nullptr, 0);
    std::string key1 = "first";
    // Enciphering the key from the zero state is what moves the cipher to a state that depends on
    // the key. The key string is overwritten on the way.
    CRYPT(key1.data(), static_cast<unsigned>(key1.size()));
    std::string under1 = text;
    CRYPT(under1.data(), static_cast<unsigned>(under1.size()));
    CRYPT(nullptr, 0);
    std::string key2 = "second";
    CRYPT(key2.data(), static_cast<unsigned>(key2.size()));
    std::string under2 = text;
    CRYPT(under2.data(), static_cast<unsigned>(under2.size()));
    EXPECT_NE(under1, under2);
}

class CryptFiles : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        take_messages();
    }
    ScratchDir dir;
};

TEST_F(CryptFiles, EncryptedBufferRoundTripsThroughItsFile)
{
    const std::vector<std::string> text = {"Dear diary,", "\tindented\x01\x7f", "", "caf\xe9 ~{}|"};
    std::string file = dir / "secret.txt";

    // The input runs out while the prompt is still open, so the screen shows what was echoed.
    batch_set_input("open sesame");
    EXPECT_THROW(SETEKEY(FALSE, 1), EditorExit);
    std::string screen = batch_screen_text();
    EXPECT_NE(screen.find("Encryption String:"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("open"), std::string::npos) << "the key is echoed";
    EXPECT_EQ(disinp, TRUE) << "echo must be back on after the prompt, however it ended";

    batch_set_input("open sesame\r");
    ASSERT_EQ(SETEKEY(FALSE, 1), TRUE);
    // A copy is needed because the write below uses the key to prime the cipher, and the buffer's
    // key must be the same afterwards.
    std::string stored(curbp->b_key);
    EXPECT_NE(stored, "open sesame") << "the key is kept enciphered";

    set_text(text);
    curbp->b_mode |= MODE_CRYPT;
    ASSERT_EQ(WRITEOUT(file.c_str(), "w"), TRUE);
    EXPECT_STREQ(curbp->b_key, stored.c_str()) << "priming the cipher keeps the stored key";
    std::string on_disk = read_bytes(file);
    EXPECT_EQ(on_disk.find("diary"), std::string::npos);
    // Four lines give four line feeds; they lie outside the printable range and so reach the file
    // unchanged.
    EXPECT_EQ(std::count(on_disk.begin(), on_disk.end(), '\n'), 4);
    EXPECT_NE(on_disk.find("\t"), std::string::npos) << "tabs pass through";

    // Emptying the buffer first makes sure that the lines compared below come from the file. Mode
    // and key are still set, so reading deciphers.
    set_text({});
    ASSERT_EQ(READIN(file.c_str(), FALSE), TRUE);
    EXPECT_EQ(buffer_lines(), text);

    // The same file read without crypt mode shows the enciphered text, not the plain one.
    curbp->b_mode &= ~MODE_CRYPT;
    ASSERT_EQ(READIN(file.c_str(), FALSE), TRUE);
    EXPECT_NE(buffer_lines(), text);
}

TEST_F(CryptFiles, CryptBufferWithoutKeyAsksForOne)
{
    std::string file = dir / "asks.txt";
    set_text({"plain words"});
    curbp->b_mode |= MODE_CRYPT;
    curbp->b_key[0] = '\0';
    batch_set_input("\x07");  // abort at the key prompt
    EXPECT_NE(WRITEOUT(file.c_str(), "w"), TRUE);
    EXPECT_EQ(access(file.c_str(), F_OK), -1) << "nothing is written without a key";
    EXPECT_EQ(curbp->b_key[0], '\0');

    // The key is still empty after the abort, so the same write asks again and this time gets an
    // answer.
    batch_set_input("k\r");
    ASSERT_EQ(WRITEOUT(file.c_str(), "w"), TRUE);
    EXPECT_NE(curbp->b_key[0], '\0');
    EXPECT_EQ(read_bytes(file).find("plain"), std::string::npos);
}

TEST(CryptOption, KeyIsWipedFromTheArgumentList)
{
    if (std::getenv("KAVRO_BIN") == nullptr)
        GTEST_SKIP() << "KAVRO_BIN is not set";
    ScratchDir dir;
    write_bytes(dir / "f.txt", "x\n");
    // The key follows -k without a space, so it is part of a single argument. The file name is
    // relative to the scratch directory passed as the second parameter.
    Child child = start_child({"-ktopsecretkey", "f.txt"}, dir.path());
    ASSERT_GT(child.pid, 0);
    std::string cmdline_file = "/proc/" + std::to_string(child.pid) + "/cmdline";
    // The editor waits for input with the file read; by then the key must be gone.
    std::string seen;
    bool wiped = false;
    // Up to 500 tries with pauses of 10 milliseconds allow the child about five seconds to start
    // and wipe the key.
    for (int i = 0; i < 500 && !wiped; ++i) {
        seen = read_bytes(cmdline_file);
        // The file name must be visible as well. An empty list, or one read before the child runs
        // the editor, also lacks the key and would otherwise pass as wiped.
        wiped = seen.find("f.txt") != std::string::npos &&
                seen.find("topsecretkey") == std::string::npos;
        if (!wiped)
            usleep(10000);
    }
    EXPECT_TRUE(wiped) << "process table shows: " << seen;
    EXPECT_EQ(finish_child(child), 0);
}
