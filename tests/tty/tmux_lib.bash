# Helpers for the terminal front-end checks: each check runs the editor in a detached tmux session
# of a fixed size on a private tmux server, sends keys and compares what the pane shows.
# Sourced by the *.sh checks; $1 of the check is the editor binary.

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipping"
    exit 77
fi

bin=$1
socket="kavro-tty-$$"
work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-tty.XXXXXX")
export HOME="$work/home"
mkdir -p "$HOME"
export XDG_CONFIG_HOME="$HOME/.config"
failed=0

# Every editor this check starts carries this mark in its environment (through the tmux server,
# which inherits it), so that one left in a pane since closed is found too.
export KAVRO_CHECK_RUN="$work"

# The editors of this check still running.
check_editors() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$(cat "$dir/comm" 2>/dev/null)" = kavrowrite ] || continue
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "KAVRO_CHECK_RUN=$work" && echo "$pid"
    done
}

cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1
    # An editor told of the hangup leaves by itself; one that has not after a moment (a sanitizer
    # build can hang in its exit-time leak scan once its terminal is gone) must not stay behind
    # spinning, for it would slow every later check.
    local editors i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        editors=$(check_editors)
        [ -n "$editors" ] || break
        sleep 0.1
    done
    [ -n "$editors" ] && kill -9 $editors 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

tm() { tmux -L "$socket" "$@"; }

# start COLS ROWS [editor arguments...]: the editor in a new session; when it ends the pane shows
# "EXITED <status>". With pane_term set, the editor runs with that TERM instead of tmux's own.
pane_term=
start() {
    launch "$@"
    wait_for "KavroWrite 3.12"
}

# launch COLS ROWS [editor arguments...]: start without waiting for the editor's screen.
launch() {
    local cols=$1 rows=$2
    shift 2
    local set_term=
    [ -n "$pane_term" ] && set_term="TERM='$pane_term' "
    tm new-session -d -s kavro -x "$cols" -y "$rows" \
        "cd '$work' && $set_term'$bin' --tty $* ; echo EXITED \$?; sleep 600"
    tm set-option -t kavro status off >/dev/null
    # A check may end its session and start another: the server stays meanwhile.
    tm set-option -g exit-empty off >/dev/null
}

keys() { tm send-keys -t kavro "$@"; }
# The editor's process: the child of the pane's shell (never another check's editor).
editor_pid() { pgrep -P "$(tm display-message -p -t kavro '#{pane_pid}')" | head -n 1; }
screen() { tm capture-pane -t kavro -p; }

# wait_for TEXT: until the pane shows TEXT (at most 10 seconds, for loaded machines).
wait_for() {
    local i
    for i in $(seq 1 100); do
        if screen | grep -qF -- "$1"; then
            return 0
        fi
        sleep 0.1
    done
    echo "--- never shown: $1"
    screen
    failed=1
    return 1
}

# row N TEXT: row N (from 0) of the pane, trailing blanks removed, is exactly TEXT.
row() {
    local got
    got=$(screen | sed -n "$(($1 + 1))p" | sed 's/ *$//')
    if [ "$got" != "$2" ]; then
        echo "--- row $1 is '$got', expected '$2'"
        failed=1
    fi
}

# cursor COL ROW: the terminal's cursor is there.
cursor() {
    local got
    got=$(tm display-message -p -t kavro '#{cursor_x} #{cursor_y}')
    if [ "$got" != "$1 $2" ]; then
        echo "--- cursor at $got, expected $1 $2"
        failed=1
    fi
}

# settle: give the editor time to draw what it was sent.
settle() { sleep 0.3; }

finish() {
    if [ $failed -ne 0 ]; then
        echo "--- the pane shows:"
        screen
    fi
    exit $failed
}
