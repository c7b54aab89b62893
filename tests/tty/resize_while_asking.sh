#!/usr/bin/env bash
# A terminal resize while a prompt, a yes/no question or a pop-up waits is applied at once: the
# panes and mode line take the new size and the prompt, question or pop-up is shown again.
source "$(dirname "$0")/tmux_lib.bash" "$1"
: >"$HOME/kavro.rc"
modeline() { printf '=*== KavroWrite 3.12 () == main %s' "$(printf '=%.0s' $(seq 1 "$1"))"; }

start 80 24
keys 'some text'
wait_for 'some text'

# A prompt: half typed, resized smaller, then larger; the answer goes on afterwards.
keys C-x C-f 'abc'
wait_for 'Find file: abc'
tm resize-window -t kavro -x 60 -y 16
settle
wait_for "$(modeline 28)"
row 14 "$(modeline 28)"
row 15 'Find file: abc'
cursor 14 15
tm resize-window -t kavro -x 70 -y 20
settle
wait_for "$(modeline 38)"
row 18 "$(modeline 38)"
row 19 'Find file: abc'
keys C-g
wait_for '[Aborted]'

# A yes/no question.
keys C-x C-c
wait_for 'Leave anyway (y/n)?'
tm resize-window -t kavro -x 60 -y 16
settle
wait_for "$(modeline 28)"
row 14 "$(modeline 28)"
row 15 'Modified buffers exist. Leave anyway (y/n)?'
keys n
settle

# A pop-up: shown again over the resized panes, still waiting for its key.
keys C-x C-b
wait_for 'Global Modes'
tm resize-window -t kavro -x 70 -y 20
settle
wait_for "$(modeline 38)"
row 0 'ACTN   Modes       Size Buffer          File'
row 3 '@*   ..........      10 main'
row 4 '------------------------------------------'
row 18 "$(modeline 38)"
keys ' '
wait_for "$(modeline 38)"
row 18 "$(modeline 38)"
row 0 'some text'
keys '!'
wait_for 'some text!'
finish
