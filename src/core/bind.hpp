// Binding lookups and commands: key names, binding and unbinding keys, describing bindings, the
// start-up file search and help.
#pragma once

#include "records.hpp"

KEYTAB* getbind(int c);
CommandFn FNCMATCH(const char* fname);
const char* GETFNAME(KEYTAB* key);
int EXECKEY(KEYTAB* key, int f, int n);
void CMDSTR(int c, char* seq);  // seq needs at least 20 bytes
int STOCK(const char* keyname);
char* FLOOK(const char* fname, int hflag);
int STARTUP(const char* sfname);
