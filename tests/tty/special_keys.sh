#!/usr/bin/env bash
# The keys a terminal sends for the cursor, editing and function keys, with and without Shift,
# Ctrl and Alt, arrive as the editor's key codes: describe-key names each one.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

start 80 24
# tmux key name, the key's printed name and its command
cases=(
    'PPage|FNZ previous-page'
    'NPage|FNV next-page'
    'Home|FN< beginning-of-file'
    'End|FN> end-of-file'
    'IC|FNC insert-space'
    'DC|FND delete-next-character'
    'F1|FN1 Not Bound'
    'F10|FN0 Not Bound'
    'S-F1|S-FN1 execute-macro-1'
    'C-Right|FN^F next-word'
    'M-Left|A-FNB Not Bound'
    'M-BSpace|M-^H delete-previous-word'
    'BTab|^I handle-tab'
)
for entry in "${cases[@]}"; do
    key=${entry%%|*}
    expected=${entry#*|}
    keys C-x '?'
    wait_for ': describe-key'
    keys "$key"
    wait_for ": describe-key $expected" || echo "--- for the key $key"
done

# Shift+Tab types a tab like Tab itself.
keys 'a' BTab 'b'
wait_for 'a       b'
finish
