#!/usr/bin/env bash
# clear-and-redraw (^L) makes the terminal show exactly the editor's screen, whatever else wrote
# onto the terminal meanwhile.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

start 80 24
keys 'first line' Enter 'second'
wait_for 'second'
keys C-x '?' C-l
wait_for ': describe-key ^L clear-and-redraw'
before=$(screen)
pane_tty=$(tm display-message -p -t kavro '#{pane_tty}')
printf '\033[5;5HGARBAGE\033[1;3HXX\033[24;40HJUNK\033[22;1H\033[2K' >"$pane_tty"
wait_for 'GARBAGE'
keys C-l
settle
wait_for '=*== KavroWrite 3.12 () == main'
# The message line was erased by the redraw; the rest is as before.
expected=$(printf '%s\n' "$before" | sed '$d')
got=$(screen | sed '$d')
if [ "$got" != "$expected" ]; then
    echo "--- the screen after ^L differs from the editor's screen"
    failed=1
fi
row 23 ''
cursor 6 1
finish
