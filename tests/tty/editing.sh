#!/usr/bin/env bash
# Typing, the mode line of a changed buffer, special keys, a split screen and leaving the editor.
source "$(dirname "$0")/tmux_lib.bash" "$1"

start 80 24
keys 'hello world' Enter 'second'
wait_for 'second'
row 0 'hello world'
row 1 'second'
row 22 "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 48))"
cursor 6 1

# The arrows, Home (beginning of the buffer) and Delete arrive as the editor's keys.
keys Left Left Left 'Q'
wait_for 'secQond'
keys Up 'U'
wait_for 'hellUo world'
keys Home 'X' DC
wait_for 'XellUo world'
row 0 'XellUo world'
row 1 'secQond'
cursor 1 0

# Two panes on one buffer: 10 rows above, 11 below, a mode line under each.
keys C-x 2
wait_for ' *   KavroWrite'
row 10 "=*== KavroWrite 3.12 () == main $(printf '=%.0s' $(seq 1 48))"
row 11 'XellUo world'
row 22 ' *   KavroWrite 3.12 ()    main'

# Leaving asks about the changed buffer; the terminal comes back.
keys C-x C-c
wait_for 'Modified buffers exist. Leave anyway (y/n)?'
keys y
wait_for 'EXITED 0'
screen | grep -q 'KavroWrite' && { echo "--- the editor's screen is still shown"; failed=1; }
finish
