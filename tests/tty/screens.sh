#!/usr/bin/env bash
# Screens in the terminal: a screen created by find-screen shows its pane and mode line at once,
# and so does the screen list popped up over it; cycling back shows the first screen again.
source "$(dirname "$0")/tmux_lib.bash" "$1"

printf 'first line\nsecond line\n' >"$work/notes.txt"
: >"$HOME/kavro.rc"
modeline="==== KavroWrite 3.12 () == notes.txt == File: $work/notes.txt "
modeline="$modeline$(printf '=%.0s' $(seq 1 $((80 - ${#modeline}))))"

start 80 24 notes.txt
wait_for 'second line'
keys Escape x 'find-screen' Enter 'other' Enter
wait_for '[Switched to screen other]'
settle
row 0 'first line'
row 1 'second line'
row 22 "$modeline"

keys Escape x 'list-screens' Enter
wait_for 'MAIN'
row 0 'Screen         Buffers'
row 2 'other          notes.txt'
row 3 'MAIN           notes.txt'
row 22 "$modeline"

keys Space Escape x 'cycle-screens' Enter
wait_for '[Switched to screen MAIN]'
row 0 'first line'
row 22 "$modeline"
finish
