// Test support: random key streams through the command loop (see key_sweep.hpp).
#include "key_sweep.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "edit_support.hpp"
#include "globals.hpp"

namespace {

constexpr unsigned stream_seconds = 20;  // one stream of a few dozen keys takes milliseconds

// The stream being run, for the alarm handler: a stream that never ends is reported with the
// keys that made it.
char running_stream[8192];

void report_hang(int)
{
    static const char head[] = "\nkey stream did not end: ";
    (void)!write(2, head, sizeof head - 1);
    std::size_t len = 0;
    while (len < sizeof running_stream && running_stream[len] != '\0') ++len;
    (void)!write(2, running_stream, len);
    (void)!write(2, "\n", 1);
    std::_Exit(1);
}

unsigned from_environment(const char* name, unsigned fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0'
               ? static_cast<unsigned>(std::strtoul(value, nullptr, 0))
               : fallback;
}

}  // namespace

std::string c_literal(const std::string& bytes)
{
    std::string out = "\"";
    bool after_hex = false;  // a hex digit right after a hex escape must start a new literal
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (after_hex && std::isxdigit(c))
            out += "\"\"";
        after_hex = false;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            after_hex = true;
        }
    }
    return out + "\"";
}

void sweep_keys(const KeySweep& sweep)
{
    const unsigned first = from_environment("KAVRO_SWEEP_SEED", sweep.seed);
    const auto streams = static_cast<int>(
        from_environment("KAVRO_SWEEP_STREAMS", static_cast<unsigned>(sweep.streams)));
    const auto length = static_cast<int>(
        from_environment("KAVRO_SWEEP_LENGTH", static_cast<unsigned>(sweep.length)));
    ASSERT_FALSE(sweep.vocabulary.empty());
    ASSERT_FALSE(sweep.texts.empty());
    struct sigaction action = {};
    struct sigaction old_action = {};
    action.sa_handler = report_hang;
    sigaction(SIGALRM, &action, &old_action);
    for (int i = 0; i < streams; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        std::mt19937 random(seed);
        auto pick = [&random](std::size_t size) {
            return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
        };
        const auto& text = sweep.texts[pick(sweep.texts.size())];
        const int modes = sweep.modes.empty() ? 0 : sweep.modes[pick(sweep.modes.size())];
        std::string keys;
        for (int k = 0; k < length; ++k) keys += sweep.vocabulary[pick(sweep.vocabulary.size())];
        const std::string literal = c_literal(keys);
        std::snprintf(running_stream, sizeof running_stream, "seed %u modes %#x: %s", seed,
                      static_cast<unsigned>(modes), literal.c_str());
        SCOPED_TRACE(running_stream);

        edit::fresh(text, {0, 0});
        curbp->b_mode = modes;
        alarm(stream_seconds);
        run_keys(keys);
        alarm(0);
        edit::check_structure();
        if (sweep.check)
            sweep.check();
        // What a stream may leave behind for the next one: a narrowed buffer, a macro being
        // recorded.
        if (curbp->b_flag & BUF_NARROWED) {
            WIDEN(FALSE, 1);
            edit::check_structure();
        }
        kbdmode = KBD_STOP;
        if (::testing::Test::HasFailure())
            break;  // the first failing stream is the one to look at
    }
    sigaction(SIGALRM, &old_action, nullptr);
}
