#!/usr/bin/env bash
# A multibyte character that does not fit before the "$" marking a cut line shows as blank cells
# up to the "$", never as the bytes of its start.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
: >"$HOME/kavro.rc"

a77=$(printf 'a%.0s' $(seq 1 77))
b77=$(printf 'b%.0s' $(seq 1 77))
c78=$(printf 'c%.0s' $(seq 1 78))
{
    printf '%s日本語\n' "$a77"
    printf '%sé日\n' "$b77"
    printf '%séz\n' "$c78"
    printf 'x\346\227y\n'
} >"$work/wide.txt"
start 80 24 wide.txt
wait_for 'wide.txt'
# 日 starts in column 77: two of its three byte cells are before the "$".
row 0 "$a77  \$"
# é fits (its letter and a blank cell), 日 after it is cut.
row 1 "${b77}é \$"
# é cut after its first byte cell.
row 2 "$c78 \$"
# A byte sequence that is no UTF-8 inside a line still shows as characters of its own.
row 3 "xæ—y"
finish
