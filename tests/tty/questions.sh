#!/usr/bin/env bash
# Yes/no questions on the message line: the question goes once it is answered; one that carries
# its own question mark gets no second one; a question asked while a script keeps messages off
# is shown all the same.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

printf 'locked text\n' >"$work/shared.txt"
mkdir -p "$work/_xlk"
printf '0\nsomeone\nelsewhere\nMon Jan  1 00:00:00 2024\n' >"$work/_xlk/shared.txt"
printf 'set $discmd FALSE\nexit-kavro\n' >"$work/quit.cmd"

start 80 24
keys 'x' C-x b 'other' Enter C-x k 'main' Enter
wait_for 'Discard changes (y/n)?'
keys n
settle
row 23 ''
keys C-x b 'main' Enter 'y'
wait_for 'xy'

keys C-x C-f 'shared.txt' Enter
wait_for 'overide'
row 23 'File in use by someone@elsewhere at Mon Jan  1 00:00:00 2024, overide? (y/n)'
keys y
wait_for '[Read 1 line]'
row 0 'locked text'

keys Escape C-s 'quit.cmd' Enter
wait_for 'Modified buffers exist. Leave anyway (y/n)?'
keys y
wait_for 'EXITED 0'
finish
