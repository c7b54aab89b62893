// Values of the macro language: environment and user variables, the built-in functions, and the
// conversions between strings, integers and truth values. Every value is a string; integers are
// signed 16-bit and wrap around; "ERROR" stands for a failed lookup or evaluation.
#pragma once

#include <array>

#include "records.hpp"

// Result of a variable lookup.
struct VDESC
{
    int v_type;  // 3 user variable, 4 environment variable, -1 none
    int v_num;   // slot number or table index
};

// A user variable slot.
struct UVAR
{
    char u_name[11];  // name without "%" (at most 10 characters); empty marks a free slot
    char* u_value;    // heap copy of the value, null while the variable has none (read it
                      // through GTUSR: a number set may be written into it when it is read)
};

// One entry of the built-in function table.
struct UFUNC
{
    const char* f_name;  // lower-case name, three letters ("or" has two)
    int f_type;          // number of arguments, 0..3
};

constexpr int MAXVARS = 512;  // user variable slots
constexpr int NUMFUNCS = 46;  // built-in functions
constexpr int NEVARS = 84;    // environment variables

// The truth and failure values.
inline constexpr const char* truem = "TRUE";
inline constexpr const char* falsem = "FALSE";
inline constexpr const char* errorm = "ERROR";

// State owned by eval
inline UVAR uv[MAXVARS + 1] = {};   // user variables; the used slots form a prefix; one spare
inline long seed = 1;               // random generator state ($seed)
inline int saveflag = 0;            // lastflag as $target last saw it
inline int deskcolor = 0;           // index into cname of the desktop colour ($deskcolor)
inline char outline[NSTRING] = "";  // traces of the debugger and of "set", the text of "display"

// Settings the front ends read, kept here because only these variables set them.
inline int flickcode = TRUE;   // $flicker: the busy cursor flickers
inline int hscrollbar = TRUE;  // $hscrlbar: horizontal scroll bars shown
inline int vscrollbar = TRUE;  // $vscrlbar: vertical scroll bars shown
inline char palstr[49] = "";   // $palette: the palette string
inline int mouse_move = 1;     // $mmove: 0 never report moves, 1 while a button is held, 2 always
inline int mouseflag = TRUE;   // $msflag: the mouse is enabled
inline int diagflag = FALSE;   // $diagflag: diagonal drags also scroll sideways

extern const UFUNC funcs[NUMFUNCS];                   // sorted by name
extern const std::array<const char*, NEVARS> envars;  // sorted by name

// Conversions.
int ASC_INT(const char* s);
char* INT_ASC(int i);
char* LONG_ASC(long n);
int STOL(const char* s);
const char* LTOS(int val);
int ABSV(int x);
const char* FIXNULL(const char* s);
int BINARY(const char* key, const char* (*tval)(int), int tlength);
const char* FUNVAL(int i);
const char* ENVVAL(int i);
char* MKUPPER(char* s);
char* MKLOWER(char* s);
char* TRIMSTR(char* s);
int IS_NUM(const char* s);
int SINDEX(const char* source, const char* pattern);
char* XLAT(const char* source, const char* lookup, const char* trans);
long ERND();

// Evaluation. GETVAL's result stays valid until the next evaluation; null means no value.
const char* GETVAL(char* token);  // token holds NSTRING bytes
const char* GTFUN(const char* fname);
const char* GTUSR(const char* vname);
const char* GTENV(const char* vname);

// Variables.
void VARINIT();
void FINDVAR(char* var, VDESC* vd, int size);
int SVAR(VDESC* vd, const char* value);
void SETWLIST(const char* wclist);
char* GETWLIST(char* buf);  // buf holds 256 bytes

// Commands.
int SETVAR(int f, int n);   // set
int DISPVAR(int f, int n);  // display
int DESVARS(int f, int n);  // describe-variables
int DESFUNC(int f, int n);  // describe-functions
