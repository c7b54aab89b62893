#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, when it is missing.
set -euo pipefail

# The desktop front end: Qt 6 Widgets, and for its checks an X server (xvfb-run with xauth), real X
# key events (xdotool), screenshots (imagemagick) and a monospaced font.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libncurses-dev tmux clang-format
    qt6-base-dev xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core xclip)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
