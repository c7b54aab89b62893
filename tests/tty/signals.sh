#!/usr/bin/env bash
# A termination signal ends the editor with status 128 + signal and gives the terminal back.
source "$(dirname "$0")/tmux_lib.bash" "$1"

start 80 24
keys 'unsaved'
wait_for 'unsaved'
pid=$(editor_pid)
if [ -z "$pid" ]; then
    echo "--- editor process not found"
    exit 1
fi
kill -TERM "$pid"
wait_for 'EXITED 143'
screen | grep -q 'KavroWrite' && { echo "--- the editor's screen is still shown"; failed=1; }
finish
