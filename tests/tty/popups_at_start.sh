#!/usr/bin/env bash
# Pop-ups shown by the start-up file, before the editor has drawn its screen once, are visible
# while the editor waits for the key that ends them.
source "$(dirname "$0")/tmux_lib.bash" "$1"

printf 'list-buffers\n' >"$HOME/kavro.rc"
launch 80 24
wait_for 'Global Modes'
row 4 '@    ..........       0 main'
row 5 '------------------------------------------'
keys 'x'
wait_for "=*== KavroWrite 3.12 () == main"
tm kill-session -t kavro

# A failing start-up file: the message history with its report is shown at once.
printf 'no-such-command\n' >"$HOME/kavro.rc"
launch 80 24
wait_for '%Macro Failed in < kavro.rc> at line 1'
finish
