#!/usr/bin/env bash
# Installs what is missing, builds Huevane and starts it on the current desktop.
set -eu
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Huevane needs a graphical desktop, and none is reachable here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Run this from a terminal inside your desktop session." >&2
  exit 1
fi

scripts/install-deps.sh run
[ -d build ] || meson setup build -Dtests=false -Dbenchmarks=false
meson compile -C build huevane
exec build/src/huevane "$@"
