#!/usr/bin/env bash
# A termination signal that arrives while a command runs (a script looping for ever) ends the
# editor at its next yield with status 128 + signal, releasing its locks and giving the terminal
# back.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"
printf 'text\n' >"$work/text.txt"
printf 'write-message "looping"\n*again\n!goto again\n' >"$work/loop.cmd"

start 80 24 text.txt
wait_for 'text'
[ -e "$work/_xlk/text.txt" ] || { echo "--- no lock file for the file read"; failed=1; }
keys Escape x 'execute-file' Enter 'loop.cmd' Enter
wait_for 'looping'
pid=$(editor_pid)
kill -TERM "$pid"
wait_for 'EXITED 143'
[ -e "$work/_xlk/text.txt" ] && { echo "--- the lock file stayed"; failed=1; }
screen | grep -q 'KavroWrite 3.12' && { echo "--- the editor's screen is still shown"; failed=1; }
finish
