// The buffer cipher and "set-encryption-key". The cipher is a stream transformation that is its
// own inverse: each printable byte is reflected within the 95 printable characters about a point
// taken from a 32-bit register, and the register then advances by a value that is the same for
// the byte and its image. Running the same bytes through it twice from the same state gives them
// back. Nothing here reads or writes files; the file layer decides when to run it.
#include "crypt.hpp"

#include <cstdint>
#include <cstring>

#include "display.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "scope.hpp"

namespace {

// The cipher's constants. They are fixed for good: a file enciphered under one set can only be
// read back under the same set, so changing any of them makes every existing encrypted file
// unreadable.
//   fold_keep_mask  the low 27 bits of the register are kept as they are ...
//   fold_shift      ... and its top 5 bits are folded into the lowest bits by XOR;
//   salt_limit      the salt counts 0, 1, ..., salt_limit - 1 and starts again at 0;
//   key_multiplier  each step sets key = key * key_multiplier + (c XOR c') + salt (mod 2^32).
constexpr std::uint32_t fold_keep_mask = 0x07FFFFFFu;
constexpr int fold_shift = 27;
constexpr std::uint32_t salt_limit = 20857;
constexpr std::uint32_t key_multiplier = 37;

constexpr int first_printable = 0x20;
constexpr int last_printable = 0x7E;
constexpr int printable_count = last_printable - first_printable + 1;  // 95

// The cipher state, shared by every buffer: set up before each file is read or written.
std::uint32_t key = 0;   // the register
std::uint32_t salt = 0;  // the counter (16 bits used)

}  // namespace

void CRYPT(char* buf, unsigned len)
{
    if (buf == nullptr) {
        key = static_cast<std::uint32_t>(len);
        salt = static_cast<std::uint32_t>(len) & 0xFFFFu;
        return;
    }
    for (unsigned i = 0; i < len; ++i) {
        int c = static_cast<unsigned char>(buf[i]);
        if (c < first_printable || c > last_printable)
            continue;  // tabs, line breaks, control and high bytes pass and leave the state alone
        key = (key & fold_keep_mask) ^ (key >> fold_shift);
        int point = static_cast<int>(key % printable_count);
        int image = (point - (c - first_printable)) % printable_count;
        if (image < 0)
            image += printable_count;
        image += first_printable;
        salt = (salt + 1) % salt_limit;
        key = key * key_multiplier + static_cast<std::uint32_t>(c ^ image) + salt;
        buf[i] = static_cast<char>(image);
    }
}

CryptState crypt_state()
{
    return {key, salt};
}

void crypt_set_state(CryptState state)
{
    key = state.key;
    salt = state.salt;
}

int SETEKEY(int /*f*/, int /*n*/)
{
    char typed[NKEYB - 1];  // at most 126 characters
    int status;
    {
        ScopedValue no_echo{disinp, FALSE};
        status = MLREPLY("Encryption String: ", typed, static_cast<int>(sizeof(typed)));
    }
    if (status != TRUE)
        return status;
    CRYPT(nullptr, 0);
    CRYPT(typed, static_cast<unsigned>(std::strlen(typed)));
    std::memset(curbp->b_key, 0, sizeof(curbp->b_key));
    std::memcpy(curbp->b_key, typed, std::strlen(typed));
    std::memset(typed, 0, sizeof(typed));
    mlwrite(" ");
    return TRUE;
}
