# Without a front-end option and without a terminal, the editor says to use --batch and exits 2.
bin=$1
# Without a display too: with one, the desktop front end would open.
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-noterm.XXXXXX")
trap 'rm -rf "$work"' EXIT
HOME="$work" "$bin" notes.txt </dev/null >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 2 ]; then
    echo "exit status $status, expected 2"
    exit 1
fi
if ! grep -q -- '--batch' "$work/err"; then
    echo "no pointer to --batch in:"
    cat "$work/err"
    exit 1
fi
