# Set-up shared by the checks on a real X server: the editor binary from $1, a skip (77) when a
# tool in $XVFB_TOOLS is missing, and a private home, settings and runtime directory in $work.
# Sourced by the xvfb_*.sh checks.
bin=$(readlink -f "$1")
for tool in $XVFB_TOOLS; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipping"
        exit 77
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-xvfb.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
