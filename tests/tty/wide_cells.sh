#!/usr/bin/env bash
# Wide and accented characters typed in a UTF-8 locale take the cells they are wide, and the
# terminal's cursor stands in the cell the dot's column names, also once the pane has scrolled
# sideways.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
: >"$HOME/kavro.rc"

wide() { tm send-keys -t kavro -H e6 97 a5 e6 9c ac e8 aa 9e; }  # 日本語

start 40 24
wide
tm send-keys -t kavro -H c3 a9
wait_for '日本語é'
row 0 '日本語é'
cursor 7 0
keys C-b C-b
settle
cursor 4 0
# 25 wide characters, 50 cells: the pane scrolls one column at a time until the cursor is in
# column 38, so the row starts with the seventh character.
keys C-e Enter
for _ in 1 2 3 4 5 6 7 8; do wide; done
tm send-keys -t kavro -H e6 97 a5
wait_for '[<12]'
row 1 '日本語日本語日本語日本語日本語日本語日'
cursor 38 1
finish
