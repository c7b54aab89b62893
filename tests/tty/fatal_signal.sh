#!/usr/bin/env bash
# A fatal signal still gives the terminal back (normal screen, echo and line editing restored)
# before the process ends with the signal's default action.
source "$(dirname "$0")/tmux_lib.bash" "$1"

start 80 24
keys 'doomed'
wait_for 'doomed'
kill -SEGV "$(editor_pid)"
wait_for 'EXITED 139'
screen | grep -q 'KavroWrite' && { echo "--- the editor's screen is still shown"; failed=1; }
# The shell behind it reads lines again: typed text echoes.
keys 'echo back-to-normal' Enter
wait_for 'back-to-normal'
finish
