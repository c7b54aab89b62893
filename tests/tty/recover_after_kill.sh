#!/usr/bin/env bash
# Crash recovery: changes typed into the terminal front end survive a SIGKILL. Started again on
# the file, the editor offers them back and, answered y, shows every change typed more than a
# second before the kill; saving writes them and removes the journal.
source "$(dirname "$0")/tmux_lib.bash" "$1"

export XDG_STATE_HOME="$work/state"
journals="$XDG_STATE_HOME/kavrowrite/recover"
printf 'first line\nsecond line\n' >"$work/notes.txt"

start 80 24 notes.txt
wait_for 'first line'
keys 'typed at the top' Enter
keys Down C-e ' and more'
keys M-'>' 'a new last line'
wait_for 'a new last line'
sleep 1.5
pid=$(editor_pid)
kill -9 "$pid"
wait_for 'EXITED 137'

if [ "$(stat -c %a "$journals")" != 700 ]; then
    echo "--- the journal directory is not private"
    failed=1
fi
ls "$journals"/*.kjl >/dev/null 2>&1 || { echo "--- no journal left behind"; failed=1; }
grep -q 'typed at the top' "$work/notes.txt" && { echo "--- the file was changed"; failed=1; }

tm kill-session -t kavro
# The lock of the killed editor is asked about before the screen is drawn.
tm new-session -d -s kavro -x 80 -y 24 "cd '$work' && '$bin' --tty notes.txt ; echo EXITED \$?; sleep 600"
tm set-option -t kavro status off >/dev/null
wait_for 'overide? (y/n)'  # the lock of the killed editor
keys y
# "Recover unsaved changes of <full name> from <time>": a long question shows its end.
wait_for '/notes.txt from 20'
keys y
wait_for 'a new last line'
row 0 'typed at the top'
row 1 'first line'
row 2 'second line and more'
row 3 'a new last line'
screen | sed -n 23p | grep -q '^=\*== KavroWrite' || { echo "--- the buffer is not shown changed"; failed=1; }
# The recovery is one step: ^_ takes it back, M-_ makes it again.
keys C-_
wait_for 'second line'
sleep 0.3
row 0 'first line'
row 1 'second line'
keys M-_
wait_for 'a new last line'
row 0 'typed at the top'
keys C-x C-s
wait_for '[Wrote 4 lines]'
keys C-x C-c
wait_for 'EXITED 0'
if [ "$(cat "$work/notes.txt")" != "$(printf 'typed at the top\nfirst line\nsecond line and more\na new last line')" ]; then
    echo "--- the saved file is wrong:"
    cat "$work/notes.txt"
    failed=1
fi
if ls "$journals"/*.kjl >/dev/null 2>&1; then
    echo "--- a journal is left after the save and a clean exit:"
    ls -l "$journals"
    failed=1
fi
finish
