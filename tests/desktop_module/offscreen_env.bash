# Sourced by the desktop module scripts: a private work directory (removed at exit) holding HOME,
# the settings and the runtime directory, the offscreen platform, and a start-up file leave.cmd
# that leaves at once. Usage: source offscreen_env.bash PREFIX
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=offscreen
unset WAYLAND_DISPLAY
mkdir -p "$HOME" && mkdir -m 700 "$work/run"
printf 'exit-kavro\n' >"$work/leave.cmd"
