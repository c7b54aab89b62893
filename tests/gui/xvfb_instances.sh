#!/usr/bin/env bash
# Instance numbering on a real X server: a lone editor's frame is "KavroWrite"; when a second one
# starts the two become "KavroWrite #1" and "#2"; when one of them leaves (here on SIGTERM) the
# other is unnumbered again.
XVFB_TOOLS="xvfb-run xdotool xauth xwininfo" source "$(dirname "$0")/xvfb_lib.bash" "$1"

cat >"$work/inner.sh" <<EOF
cd "$work" || exit 1
# The captions of the visible frames, sorted ("KavroWrite #1 - [MAIN]" with a maximized screen).
captions() {
    for w in \$(xdotool search --onlyvisible --name '^KavroWrite'); do
        xdotool getwindowname "\$w" | sed 's/ - \[.*//'
    done | sort | tr '\n' ','
}
wait_for() {
    for i in \$(seq 100); do
        [ "\$(captions)" = "\$1" ] && return 0
        sleep 0.1
    done
    echo "captions '\$(captions)', expected '\$1'"
    return 1
}
"$bin" 2>"$work/err1" &
first=\$!
wait_for "KavroWrite," || exit 1
"$bin" 2>"$work/err2" &
second=\$!
wait_for "KavroWrite #1,KavroWrite #2," || exit 1
kill -TERM \$second
wait \$second
wait_for "KavroWrite," || exit 1
kill -TERM \$first
wait \$first
echo "first status \$?"
EOF

out=$(xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" 2>&1)
if ! grep -q '^first status 143$' <<<"$out"; then
    echo "$out"
    cat "$work/err1" "$work/err2"
    exit 1
fi
