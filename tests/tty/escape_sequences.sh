#!/usr/bin/env bash
# Keys the terminal encodes in ways its description does not list: the usual alternates of Home,
# End, Insert, Delete, Page Up and Page Down work whatever TERM says, and any other escape
# sequence is dropped whole, never typed into the text.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"

# The bytes another terminal sends, and the key's printed name and command.
cases=(
    '\033[1~|FN< beginning-of-file'
    '\033[7~|FN< beginning-of-file'
    '\033[H|FN< beginning-of-file'
    '\033OH|FN< beginning-of-file'
    '\033[4~|FN> end-of-file'
    '\033[8~|FN> end-of-file'
    '\033[F|FN> end-of-file'
    '\033OF|FN> end-of-file'
    '\033[2~|FNC insert-space'
    '\033[3~|FND delete-next-character'
    '\033[5~|FNZ previous-page'
    '\033[6~|FNV next-page'
    '\033[A|FNP previous-line'
    '\033OD|FNB backward-character'
    '\033[1;5C|FN^F next-word'
    '\033[5;2~|S-FNZ Not Bound'
)
for term in tmux-256color xterm-256color; do
    pane_term=$term
    start 80 24
    for entry in "${cases[@]}"; do
        bytes=${entry%%|*}
        expected=${entry#*|}
        keys C-x '?'
        wait_for ': describe-key'
        keys -l "$(printf "$bytes")"
        wait_for ": describe-key $expected" || echo "--- for $bytes with TERM=$term"
    done

    # Unknown CSI keys: "[Key not bound]", nothing typed; nor of keypad 5 in application mode
    # (a key of its own for xterm, unknown to tmux's description).
    keys 'one' Enter 'two'
    wait_for 'two'
    keys -l "$(printf '\033[99~')"
    wait_for '[Key not bound]'
    keys -l "$(printf '\033Ou\033[1;2;3x')" '!'
    wait_for 'two!'
    row 1 'two!'
    # Nor inside a prompt's answer.
    keys C-x C-f
    wait_for 'Find file:'
    keys 'ab'
    keys -l "$(printf '\033Ou')"
    keys 'c'
    wait_for 'Find file: abc'
    row 23 'Find file: abc'
    keys C-g
    # tmux's own key names: End and Home as tmux sends them for the terminal type.
    keys End '>' Home '<'
    wait_for '<one'
    row 2 '>'
    # Escape alone is still the meta prefix: Escape < is beginning-of-file; Alt+O is meta O.
    keys Escape '<' 'z'
    wait_for 'z<one'
    row 0 'z<one'
    keys C-x '?' Escape 'O'
    wait_for ': describe-key M-O' || echo "--- for Alt+O with TERM=$term"
    keys C-x C-c y
    wait_for 'EXITED'
    tm kill-session -t kavro
done
finish
