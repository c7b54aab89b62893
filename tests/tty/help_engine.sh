#!/usr/bin/env bash
# help-engine hands the terminal to the pager with the help file (less opens it at the key word),
# and the editor's screen comes back in full when the pager ends.
source "$(dirname "$0")/tmux_lib.bash" "$1"

mkdir -p "$work/bin"
printf 'index\nsearching\n' >"$work/guide.hlp"
# A stand-in for less that says what it was given and shows something to be painted over.
cat >"$work/bin/less" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >"$work/pager.args"
printf 'PAGER WAS HERE\n'
SCRIPT
chmod +x "$work/bin/less"
export PATH="$work/bin:$PATH"
unset PAGER
: >"$HOME/kavro.rc"

start 80 24
keys Escape x 'help-engine' Enter
wait_for 'Help file:'
keys 'guide.hlp' Enter
wait_for 'Help key:'
keys 'searching' Enter
for i in $(seq 1 50); do [ -s "$work/pager.args" ] && break; sleep 0.1; done
settle
if [ "$(cat "$work/pager.args" 2>/dev/null)" != "$(printf '+/searching\n%s' "$work/guide.hlp")" ]; then
    echo "--- the pager was given: $(cat "$work/pager.args" 2>/dev/null)"
    failed=1
fi
if screen | grep -qF 'PAGER WAS HERE'; then
    echo "--- the editor's screen was not repainted after the pager"
    screen
    failed=1
fi
wait_for 'KavroWrite 3.12'
finish
