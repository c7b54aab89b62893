// Binding lookups and commands: key names, binding and unbinding keys, describing bindings, the
// start-up file search and help. The binding table is only changed here (and by the hook
// variables through setkey).
#pragma once

#include <string>

#include "records.hpp"

// Lookups.
KEYTAB* getbind(int c);                   // the binding of key c, or null
CommandFn FNCMATCH(const char* fname);    // the command of that exact name, or null
const char* NAMVAL(int index);            // name of entry index of names
const char* GETFNAME(KEYTAB* key);        // name of the bound command or procedure buffer, or null
const char* TRANSBIND(const char* skey);  // name bound to a printable key name, or "ERROR"
int EXECKEY(KEYTAB* key, int f, int n);   // runs what the record binds

// Key names. CMDSTR writes at most 15 bytes (the NUL included) into seq and returns it. STOCK
// gives the key code of a printable name, or -1 for a name that is not one key (empty, or text
// left after the key's character).
constexpr int NKEYNAME = 16;  // room for any printable key name and its NUL
char* CMDSTR(int c, char* seq);
int STOCK(const char* keyname);
int GETCKEY(int raw);  // a key for a binding command: from the command line or the keyboard

// Binding records.
int setkey(KEYTAB* key, const char* name);        // bind a hook or record to a command or procedure
int UNBINDCHAR(int c);                            // TRUE when a binding of c was removed
int STRINC(const char* source, const char* sub);  // sub occurs in source

// Support files.
char* FLOOK(const char* fname, int hflag);  // name of an existing file along the search path
std::string program_dir();                  // directory of the running program, "" if unknown
int STARTUP(const char* sfname);            // run a start-up file ("" = kavro.rc)

// Commands.
int BINDTOKEY(int f, int n);   // bind-to-key
int MACROTOKEY(int f, int n);  // macro-to-key
int UNBINDKEY(int f, int n);   // unbind-key
int DESKEY(int f, int n);      // describe-key
int DESBIND(int f, int n);     // describe-bindings
int APRO(int f, int n);        // apropos
int HELP(int f, int n);        // help
