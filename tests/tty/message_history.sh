#!/usr/bin/env bash
# The message history shows as a box over the screen; whatever key closes it is used up, and the
# editor's screen comes back whole.
source "$(dirname "$0")/tmux_lib.bash" "$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

printf 'no-such-command\n' >"$HOME/kavro.rc"
for closing in Enter x F1; do
    launch 80 24
    wait_for '%Macro Failed in < kavro.rc> at line 1'
    # A box with the caption in its top edge, the texts inside it.
    if ! screen | grep -q 'KavroWrite - Message history'; then
        echo "--- no caption"
        failed=1
    fi
    box_row=$(screen | grep -n 'Macro Failed' | head -n 1 | cut -d: -f1)
    if ! screen | sed -n "${box_row}p" | grep -qE '^ *[│|x] *%Macro Failed in < kavro.rc> at line 1 *[│|x] *$'; then
        echo "--- the history's text is not inside a box"
        failed=1
    fi
    if ! screen | grep -qE '[└+m]─*[┘+j]|└─+┘'; then
        echo "--- the box has no bottom edge"
        failed=1
    fi
    keys "$closing"
    wait_for "==== KavroWrite 3.12 () == main"
    # Nothing of the box stays; the closing key did nothing.
    settle
    if screen | grep -q 'Macro Failed\|Message history'; then
        echo "--- the box stays after $closing"
        failed=1
    fi
    row 0 ''
    row 1 ''
    cursor 0 0
    keys 'ok'
    wait_for 'ok'
    row 0 'ok'
    tm kill-session -t kavro
done

# A resize while the box is shown: it is shown again, whole, on the new size.
launch 80 24
wait_for '%Macro Failed in < kavro.rc> at line 1'
tm resize-window -t kavro -x 50 -y 12
settle
wait_for '==== KavroWrite 3.12 () == main =================='
row 5 '    │ [No such function]                     │'
row 6 '    │ %Macro Failed in < kavro.rc> at line 1 │'
keys q
settle
if screen | grep -q 'Macro Failed'; then
    echo "--- the box stays after the resize"
    failed=1
fi
finish
