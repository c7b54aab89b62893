#!/usr/bin/env bash
# Start-up on a real X server: xvfb-run starts the editor on a file, xdotool types into its window
# with real X key events, saves with C-x C-s and leaves with C-x C-c; the file on disk then holds
# what was typed. Set KAVRO_SCREENSHOT=file.png to keep a picture of the window.
XVFB_TOOLS="xvfb-run xdotool xauth" source "$(dirname "$0")/xvfb_lib.bash" "$1"
printf 'first line\n' >"$work/notes.txt"

cat >"$work/inner.sh" <<EOF
cd "$work" || exit 1
"$bin" notes.txt 2>"$work/stderr" &
pid=\$!
# wait_until SECONDS COMMAND...: poll until the command succeeds.
wait_until() {
    local tries=\$((\$1 * 10))
    shift
    while ! "\$@" >/dev/null 2>&1; do
        tries=\$((tries - 1))
        [ \$tries -gt 0 ] || return 1
        sleep 0.1
    done
}
frame() { xdotool search --onlyvisible --name '^KavroWrite' | head -n 1; }
started() { test -n "\$(frame)" || ! test -d /proc/\$pid; }
wait_until 60 started && test -n "\$(frame)" || { echo "no window"; kill \$pid; exit 1; }
wid=\$(frame)
xdotool windowfocus --sync "\$wid"
sleep 0.5
xdotool type --delay 40 'Hello from X'
xdotool key Return
xdotool key ctrl+x ctrl+s
wait_until 30 grep -q 'Hello from X' notes.txt || echo "not saved"
[ -n "\$KAVRO_SCREENSHOT" ] && import -window root "\$KAVRO_SCREENSHOT"
xdotool key ctrl+x ctrl+c
wait_until 30 test ! -d /proc/\$pid || { echo "still running"; kill \$pid; }
wait \$pid
echo "status \$?"
EOF

out=$(xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" 2>&1)
if [ "$(cat "$work/notes.txt")" != "$(printf 'Hello from X\nfirst line')" ]; then
    echo "the file holds:"
    cat "$work/notes.txt"
    echo "$out"
    cat "$work/stderr"
    exit 1
fi
if ! grep -q '^status 0$' <<<"$out"; then
    echo "$out"
    cat "$work/stderr"
    exit 1
fi
