// Buffer encryption: the cipher run over file text as it is read and written.
#pragma once

#include "records.hpp"

// Run the cipher over len bytes of buf in place; a null buf resets it.
void CRYPT(char* buf, unsigned len);
