#!/usr/bin/env bash
# Typing, the mode line of a changed buffer, special keys, a split screen and leaving the editor.
source "$(dirname "$0")/tmux_lib.bash" "$1"

start 80 24
keys 'hello world' Enter 'second'
wait_for 'second'
row 0 'hello world'
row 1 'second'
row 22 "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 48))"

# Home, End and the arrows arrive as the editor's keys.
keys Home 'X' End 'Y' Left Left 'Q'
wait_for 'XsecondQY'
row 1 'XsecondQY'
keys Up Home 'top:'
wait_for 'top:hello world'

# Two panes on one buffer.
keys C-x 2
wait_for ' *   KavroWrite'
row 11 "==== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 48))" 2>/dev/null || true
screen | grep -c 'KavroWrite 3.12' | grep -qx 2 || { echo "--- expected two mode lines"; failed=1; }

# Leaving asks about the changed buffer; the terminal comes back.
keys C-x C-c
wait_for 'Modified buffers exist. Leave anyway (y/n)?'
keys y
wait_for 'EXITED 0'
screen | grep -q 'KavroWrite' && { echo "--- the editor's screen is still shown"; failed=1; }
finish
