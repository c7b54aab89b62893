// Buffer encryption: the symmetric cipher run over file text as it is read and written, and the
// command that sets a buffer's key. Only printable characters change, so an enciphered file keeps
// its line structure; this hides text from casual reading and is not strong encryption.
#pragma once

#include "records.hpp"

// Run the cipher over len bytes of buf in place; a null buf resets it to the state len.
void CRYPT(char* buf, unsigned len);

// The cipher's state, for a stream that must go on later (a journal) without disturbing a file
// being read or written meanwhile.
struct CryptState
{
    unsigned key;
    unsigned salt;
};
CryptState crypt_state();
void crypt_set_state(CryptState state);

// Commands.
int SETEKEY(int f, int n);  // set-encryption-key
