#!/usr/bin/env bash
# With a display but no front-end option, a program whose desktop module is missing notes that
# in one line and edits in the terminal instead.
source "$(dirname "$0")/../tty/tmux_lib.bash" "$1"
mkdir -p "$work/bin"
ln "$bin" "$work/bin/kavrowrite" 2>/dev/null || cp "$bin" "$work/bin/kavrowrite"
: >"$HOME/kavro.rc"
printf 'from the terminal\n' >"$work/notes.txt"

tm new-session -d -s kavro -x 80 -y 24 \
    "cd '$work' && DISPLAY=:kavro-none bin/kavrowrite notes.txt 2>err; echo EXITED \$?; sleep 600"
tm set-option -t kavro status off >/dev/null
wait_for 'KavroWrite 3.12'
row 0 'from the terminal'
keys C-x C-c
wait_for 'EXITED 0'
note="kavrowrite: no desktop front end ($work/bin/kavrowrite-desktop.so: cannot open shared object"
note+=" file: No such file or directory); using the terminal"
if [ "$(cat "$work/err")" != "$note" ]; then
    echo "--- standard error holds:"
    cat "$work/err"
    echo "--- expected: $note"
    failed=1
fi
finish
