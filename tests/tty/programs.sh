#!/usr/bin/env bash
# Other programs on the terminal: curses lets go while the program runs (the program sees the
# terminal, ^C stops the program and not the editor) and the editor is drawn whole afterwards;
# the output of a command fills the "command" buffer, and an interactive shell comes and goes.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"
# The pane's shell and the editor's interactive shell: bash, which outlives a ^C meant for the
# program the editor runs.
export SHELL=$BASH

start 80 24
keys 'some text'
wait_for 'some text'

# A command that holds the terminal: the editor's screen has gone until it ends.
keys C-x '!' "tty >tty.txt; echo RUNNING-NOW; sleep 1" Enter
wait_for 'RUNNING-NOW'
if screen | grep -qF 'KavroWrite 3.12'; then
    echo "--- the editor's screen stayed while the program ran"
    failed=1
fi
wait_for 'KavroWrite 3.12'
row 0 'some text'
if ! grep -q '^/dev/' "$work/tty.txt"; then
    echo "--- the program did not get the terminal: $(cat "$work/tty.txt")"
    failed=1
fi
if screen | grep -qF 'RUNNING-NOW'; then
    echo "--- the program's output is still on the redrawn screen"
    failed=1
fi

# ^C interrupts the program; the editor goes on.
keys C-x '!' "echo WAITING-NOW; sleep 30; echo late >late.txt" Enter
wait_for 'WAITING-NOW'
keys C-c
wait_for 'KavroWrite 3.12'
sleep 0.5
[ -e "$work/late.txt" ] && { echo "--- the interrupted program went on"; failed=1; }
keys ' more'
wait_for 'some text more'

# The output of a command in the "command" buffer.
keys C-x '@' "printf 'piped output\\n'" Enter
wait_for 'piped output'
row 0 'piped output'
wait_for '(VIEW) == command'

# An interactive shell of its own; leaving it comes back to the editor.
keys C-x C
for i in $(seq 1 100); do screen | grep -qF 'KavroWrite 3.12' || break; sleep 0.1; done
sleep 0.3
keys 'echo IN-$((40+2))' Enter
wait_for 'IN-42'
keys 'exit' Enter
wait_for '(VIEW) == command'

keys C-x C-c y
wait_for 'EXITED 0'
finish
