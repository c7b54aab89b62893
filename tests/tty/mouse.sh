#!/usr/bin/env bash
# The mouse in the terminal: xterm SGR reports (as tmux passes them on) for clicks, drags of a
# mode line, right-button regions and the wheel; reporting is off while another program runs and
# after the editor has ended.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"
seq -f 'line %g' 1 40 >"$work/lines.txt"

# report BUTTON COL ROW M|m: an SGR mouse report for the cell (both from 1).
report() { keys -l $'\e[<'"$1;$2;$3$4"; }
# reporting WHAT: the terminal's SGR mouse mode is on (1) or off (0).
reporting() {
    local got
    got=$(tm display-message -p -t kavro '#{mouse_sgr_flag}#{mouse_button_flag}')
    if [ "$got" != "$1$1" ]; then
        echo "--- mouse reporting flags $got, expected $1$1 ($2)"
        failed=1
    fi
}

start 60 15 lines.txt
wait_for 'line 1'
reporting 1 "while editing"

# A left click puts the dot on the cell.
report 0 5 3 M
report 0 5 3 m
keys X
wait_for 'lineX 3'

# The wheel scrolls the pane under the pointer by three lines and back.
report 65 5 5 M
wait_for 'line 14'
row 0 'line 4'
report 64 5 5 M
settle
row 0 'line 1'

# A right-button drag copies the region; a right click yanks it at the cell.
report 2 3 1 M
report 34 6 2 M
report 2 6 2 m
report 2 1 6 M
report 2 1 6 m
wait_for 'line line 6'
row 5 'ne 1'

# Dragging the top pane's mode line up three rows shrinks that pane.
keys C-x 2
wait_for ' *   KavroWrite 3.12'
report 0 10 7 M
report 32 10 5 M
report 32 10 4 M
report 0 10 4 m
settle
if ! screen | sed -n 4p | grep -qF 'KavroWrite 3.12'; then
    echo "--- the mode line did not move to row 3"
    failed=1
fi

# No mouse reports while another program has the terminal.
keys C-x '!' 'echo RUNNING-NOW; sleep 2' Enter
wait_for 'RUNNING-NOW'
reporting 0 "while a program runs"
wait_for 'KavroWrite 3.12'
settle
reporting 1 "after the program"

keys C-x C-c
wait_for 'Leave anyway'
keys y
wait_for 'EXITED 0'
reporting 0 "after the editor ended"
finish
