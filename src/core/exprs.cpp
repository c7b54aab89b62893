// Compiled expressions: built from a run's token table when the run's lines are taken in, and
// evaluated in the order and with the cuts, messages and side effects of reading the tokens one
// by one. Numbers and truths pass between functions as values instead of texts where the text
// would only be converted back.
#include "exprs.hpp"

#include <cstring>

#include "eval.hpp"
#include "exec.hpp"
#include "globals.hpp"

namespace {

// Functions nested deeper than this in one expression keep the token-by-token evaluation (which
// also enforces the nesting limit), so that compiling and evaluating stay shallow.
constexpr int max_compiled_depth = 48;

// A value as it passes between compiled nodes.
struct Value
{
    enum Kind : unsigned char
    {
        text,
        number,
        truth,
        user,  // the text of a user variable
    } kind;
    int n;          // number: the 16-bit value; truth: TRUE or FALSE; user: the slot
    const char* s;  // text, user
};

// Text as INT_ASC writes the number it reads as (so it can pass as that number).
bool canonical_number(const char* s, int* value)
{
    *value = ASC_INT(s);
    return std::strcmp(INT_ASC(*value), s) == 0;
}

// The text of a value; a number's text lasts until the next INT_ASC.
const char* as_text(const Value& v)
{
    switch (v.kind) {
        case Value::number:
            return INT_ASC(v.n);
        case Value::truth:
            return LTOS(v.n);
        default:
            return v.s;
    }
}

// A value's text copied as an argument is, cut to size - 1 characters.
void copy_value(char* buf, const Value& v, int size)
{
    copy_cut(buf, as_text(v), size);
}

// A value as an argument cut to NSTRING - 1 characters would convert.
int as_number(const Value& v)
{
    switch (v.kind) {
        case Value::number:
            return v.n;
        case Value::truth:
            return 0;  // "TRUE" and "FALSE" have no digits
        case Value::user:
            return user_number(v.n);
        default:
            return asc_int_cut(v.s, NSTRING - 1);
    }
}

int as_truth(const Value& v)
{
    switch (v.kind) {
        case Value::number:
            return v.n != 0 ? TRUE : FALSE;
        case Value::truth:
            return v.n;
        case Value::user:
            return v.s[0] == 'F' ? FALSE : v.s[0] == 'T' || user_number(v.n) != 0 ? TRUE : FALSE;
        default:
            return stol_cut(v.s, NSTRING - 1);
    }
}

// The slot of a user variable's node, looked up again when the counters say it may have
// changed; -1 for none.
int slot_of(Expr& e)
{
    bool stale = e.slot >= 0 ? e.seen_resets != uv_resets : e.seen_creations != uv_creations;
    if (stale) {
        e.slot = user_slot(e.text);
        e.seen_resets = uv_resets;
        e.seen_creations = uv_creations;
    }
    return e.slot;
}

Value user_value(Expr& e)
{
    int slot = slot_of(e);
    if (slot < 0 || uv[slot].u_value == nullptr)
        return Value{Value::text, 0, errorm};
    return Value{Value::user, slot, user_text(slot)};
}

Value evaluate(Expr& e);
int number_of(Expr& e);
int truth_of(Expr& e);

// A function whose arguments count as numbers or truths.
NumericResult numeric_call(Expr& e)
{
    Expr* exprs = token_table.exprs;
    int args[2] = {0, 0};
    for (int i = 0; i < e.argc; ++i) {
        Expr& arg = exprs[e.arg[i]];
        args[i] = e.uses == ARGS_TRUTH ? truth_of(arg) : number_of(arg);
    }
    return numeric_function(e.fnum, args[0], args[1]);
}

// The value of e as an argument cut to NSTRING - 1 characters would convert, by ASC_INT and by
// STOL. "TRUE", "FALSE" and "ERROR" have no digits; "ERROR" is false.
int number_of(Expr& e)
{
    switch (e.kind) {
        case ExprKind::number:
        case ExprKind::text:
            return e.number;
        case ExprKind::user: {
            int slot = slot_of(e);
            return slot < 0 || uv[slot].u_value == nullptr ? 0 : user_number(slot);
        }
        case ExprKind::func:
            if (e.uses != 0) {
                NumericResult r = numeric_call(e);
                return r.kind == NumericResult::number ? r.value : 0;
            }
            break;
        default:
            break;
    }
    return as_number(evaluate(e));
}

int truth_of(Expr& e)
{
    switch (e.kind) {
        case ExprKind::number:
            return e.number != 0 ? TRUE : FALSE;
        case ExprKind::text:
            return e.truth;
        case ExprKind::user: {
            int slot = slot_of(e);
            if (slot < 0 || uv[slot].u_value == nullptr)
                return FALSE;
            if (uv_text_due[slot])
                return uv_number[slot] != 0 ? TRUE : FALSE;  // the text is digits
            const char* s = uv[slot].u_value;
            return s[0] == 'F' ? FALSE : s[0] == 'T' || user_number(slot) != 0 ? TRUE : FALSE;
        }
        case ExprKind::func:
            if (e.uses != 0) {
                NumericResult r = numeric_call(e);
                if (r.kind == NumericResult::error)
                    return FALSE;
                return r.kind == NumericResult::truth ? r.value : r.value != 0 ? TRUE : FALSE;
            }
            break;
        default:
            break;
    }
    return as_truth(evaluate(e));
}

Value call(Expr& e)
{
    if (e.uses != 0) {
        NumericResult r = numeric_call(e);
        if (r.kind == NumericResult::error)
            return Value{Value::text, 0, errorm};
        return Value{r.kind == NumericResult::truth ? Value::truth : Value::number, r.value,
                     nullptr};
    }
    Expr* exprs = token_table.exprs;
    char arg1[NSTRING];
    char arg2[NSTRING];
    char arg3[NSTRING];
    arg1[0] = arg2[0] = arg3[0] = '\0';
    char* args[3] = {arg1, arg2, arg3};
    for (int i = 0; i < e.argc; ++i) copy_value(args[i], evaluate(exprs[e.arg[i]]), NSTRING);
    // The function runs with the line read up to its end, as when its arguments were read.
    execstr = token_table.base + e.end;
    return Value{Value::text, 0, call_function(e.fnum, arg1, arg2, arg3)};
}

Value evaluate(Expr& e)
{
    switch (e.kind) {
        case ExprKind::number:
            return Value{Value::number, e.number, nullptr};
        case ExprKind::user:
            return user_value(e);
        case ExprKind::env:
            return Value{Value::text, 0, env_read(e.fnum)};
        case ExprKind::func:
            return call(e);
        default:
            return Value{Value::text, 0, e.text};
    }
}

}  // namespace

void compile_line(
    TokenInfo* tokens, int count, int line_end, const char* text, std::vector<Expr>& exprs)
{
    static std::vector<int> after;  // by token: the token after the expression it starts
    after.assign(static_cast<std::size_t>(count), 0);
    int empty = -1;  // the node of an argument missing at the end of the line
    for (int t = count - 1; t >= 0; --t) {
        TokenInfo& tok = tokens[t];
        tok.expr = -1;
        after[static_cast<std::size_t>(t)] = t + 1;
        const char* s = text + tok.text;
        Expr e{};
        e.end = tok.next;
        e.slot = -1;
        switch (GETTYP(s)) {
            case TKNUL:
            case TKSTR:
                e.kind = ExprKind::text;
                e.text = s[0] == '"' ? s + 1 : s;
                break;
            case TKLIT:
            case TKCMD:
                e.kind = canonical_number(s, &e.number) ? ExprKind::number : ExprKind::text;
                e.text = s;
                break;
            case TKVAR:
                e.kind = ExprKind::user;
                e.text = s + 1;
                e.seen_creations = uv_creations - 1;  // looked up at the first evaluation
                break;
            case TKENV: {
                int index = BINARY(s + 1, ENVVAL, NEVARS);
                e.kind = index < 0 ? ExprKind::text : ExprKind::env;
                e.text = errorm;
                e.fnum = static_cast<short>(index);
                break;
            }
            case TKFUN: {
                int fnum = find_function(s + 1);
                if (fnum < 0 || reads_more_tokens(fnum))
                    continue;
                e.kind = ExprKind::func;
                e.fnum = static_cast<short>(fnum);
                e.uses = static_cast<unsigned char>(numeric_arguments(fnum));
                e.argc = static_cast<unsigned char>(funcs[fnum].f_type);
                int next = t + 1;
                int depth = 0;
                bool whole = true;
                for (int a = 0; a < e.argc && whole; ++a) {
                    int node;
                    if (next < count) {
                        node = tokens[next].expr;
                        whole = node >= 0;
                        if (!whole)
                            break;
                        next = after[static_cast<std::size_t>(next)];
                    } else {
                        if (empty < 0) {
                            Expr none{};
                            none.kind = ExprKind::text;
                            none.text = "";
                            none.end = line_end;
                            empty = static_cast<int>(exprs.size());
                            exprs.push_back(none);
                        }
                        node = empty;
                    }
                    e.arg[a] = node;
                    const Expr& arg = exprs[static_cast<std::size_t>(node)];
                    if (arg.depth > depth)
                        depth = arg.depth;
                    e.end = arg.end;
                }
                if (!whole || depth + 1 > max_compiled_depth)
                    continue;
                e.depth = static_cast<unsigned char>(depth + 1);
                after[static_cast<std::size_t>(t)] = next;
                break;
            }
            default:
                continue;  // "@", "#", "!" and "*" tokens
        }
        if (e.kind == ExprKind::text) {
            e.number = asc_int_cut(e.text, NSTRING - 1);
            e.truth = static_cast<unsigned char>(stol_cut(e.text, NSTRING - 1));
        }
        tok.expr = static_cast<int>(exprs.size());
        exprs.push_back(e);
    }
}

Expr* compiled_at(const char* src)
{
    while (*src == ' ' || *src == '\t') ++src;
    const TokenTable& table = token_table;
    if (src < table.base || src >= table.end)
        return nullptr;
    int at = table.index[src - table.base];
    if (at < 0 || table.info[at].expr < 0)
        return nullptr;
    Expr& e = table.exprs[table.info[at].expr];
    return compiled_ready(e) ? &e : nullptr;
}

void compiled_value(Expr& e, char* buf, int size)
{
    copy_value(buf, evaluate(e), size);
    execstr = token_table.base + e.end;
}

int compiled_set(int slot, Expr* e)
{
    VDESC vd{TKVAR, slot};
    if (e == nullptr)
        return SVAR(&vd, "");
    if (e->kind == ExprKind::number) {
        execstr = token_table.base + e->end;
        return set_user_number(slot, e->number);
    }
    Value v = evaluate(*e);
    execstr = token_table.base + e->end;
    if (v.kind == Value::number)
        return set_user_number(slot, v.n);
    char value[NSTRING];
    copy_value(value, v, NSTRING);
    return SVAR(&vd, value);
}

int compiled_truth(Expr& e)
{
    ScopedValue keep_clexec{clexec, TRUE};
    int truth = truth_of(e);
    execstr = token_table.base + e.end;
    return truth;
}
