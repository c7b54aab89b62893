#!/usr/bin/env bash
# A multibyte character that does not fit before the "$" marking a cut line shows as blank cells
# up to the "$", never as the bytes of its start.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
: >"$HOME/kavro.rc"

a78=$(printf 'a%.0s' $(seq 1 78))
b77=$(printf 'b%.0s' $(seq 1 77))
c79=$(printf 'c%.0s' $(seq 1 79))
{
    printf '%s日本語\n' "$a78"
    printf '%sé日x\n' "$b77"
    printf '%s日\n' "$c79"
    printf 'x\346\227y\n'
} >"$work/wide.txt"
start 80 24 wide.txt
wait_for 'wide.txt'
# 日 starts in column 78: its first cell is before the "$", its second is the "$".
row 0 "$a78 \$"
# é fits in its one cell, 日 after it is cut.
row 1 "${b77}é \$"
# 日 starts in the last column: only the "$" is left of it.
row 2 "$c79\$"
# A byte sequence that is no UTF-8 inside a line still shows as characters of its own.
row 3 "xæ—y"
finish
