// Compiled expressions of a script run: every token of the run's lines that starts an
// expression whose extent is fixed (a literal, a variable, or a call of a known function whose
// arguments are such expressions) gets a node with its names resolved and the place where the
// line continues after it, so that reading it as an argument evaluates the node instead of
// taking the tokens one by one. Tokens whose evaluation may ask, read a buffer or read further
// tokens ("@", "#", "&ind", unknown functions) keep the token-by-token evaluation.
#pragma once

#include <vector>

#include "exec.hpp"
#include "exec_internal.hpp"

enum class ExprKind : unsigned char
{
    text,    // a literal text
    number,  // a literal number written as INT_ASC writes it
    user,    // a user variable
    env,     // an environment variable
    func,    // a built-in function
};

struct Expr
{
    ExprKind kind;
    unsigned char argc;   // func: its arguments
    unsigned char depth;  // functions nested in it, itself included
    unsigned char uses;   // func: ARGS_NUMBER, ARGS_TRUTH or 0 (its arguments count as texts)
    unsigned char truth;  // text: its truth
    short fnum;           // func: function number; env: index in envars
    int number;           // number: its value; text: its value as a number
    const char* text;     // text: the value; user: the name
    int arg[3];           // func: the argument nodes
    int end;              // offset from the run's base where the line continues after it
    int slot;             // user: slot found (-1 none) when the counters read seen_*
    unsigned seen_resets;
    unsigned seen_creations;
};

// Compiles the tokens of one line (tokens[0..count), in order) into exprs and sets their expr.
// line_end is the offset of the line's terminating NUL; text holds the token texts.
void compile_line(
    TokenInfo* tokens, int count, int line_end, const char* text, std::vector<Expr>& exprs);

// The compiled expression read next at src in the running script, or null when that token has
// none or evaluating it here could pass the nesting limit.
Expr* compiled_at(const char* src);
// Evaluating e here stays within the nesting limit (else the token-by-token evaluation must
// report it).
inline bool compiled_ready(const Expr& e)
{
    return e.depth == 0 || evaldepth + e.depth <= MAXEVALDEPTH;
}

// Evaluates e as NEXTARG would: the value cut to size - 1 characters into buf, and execstr past
// it.
void compiled_value(Expr& e, char* buf, int size);
// Evaluates e as NEXTARG and STOL would: its truth, and execstr past it.
int compiled_truth(Expr& e);
// Sets the user variable in slot to the value of e (null: an empty value) as "set" does;
// returns the status of "set".
int compiled_set(int slot, Expr* e);
