#!/usr/bin/env bash
# Installs the Debian packages Huevane needs, only those missing.
#   scripts/install-deps.sh run     what building and running need
#   scripts/install-deps.sh test    that, plus the private desktop and tools the tests use
#   scripts/install-deps.sh bench   that, plus the benchmarks' tools
#   scripts/install-deps.sh fuzz    clang and its libFuzzer runtime, for scripts/fuzz.sh
set -eu

# Building (the window's built-in icon is rendered from the SVG icon by rsvg-convert), installing
# (the icon cache and desktop database are brought up to date after an install) and running:
# the labels' emoji need the colour-emoji font.
run_packages="g++ meson ninja-build pkg-config libgtk-3-dev gtk-update-icon-cache
  desktop-file-utils fonts-noto-color-emoji librsvg2-bin"
# ibus and its GTK module, as a GNOME or KDE desktop installs them: the tests must not depend on
# the input method of the machine they run on. The private GNOME desktop answers the shell's
# questions to the service manager in Python (scripts/gnome-user-units.py).
test_packages="$run_packages libgtest-dev libx11-dev libxtst-dev libxfixes-dev libatspi2.0-dev xvfb xauth openbox dbus
  dbus-x11 at-spi2-core xdotool xclip x11-utils x11-xserver-utils imagemagick
  parcellite picom desktop-file-utils appstream clang-format librsvg2-bin librsvg2-common
  sway swaybg xwayland grim wtype libjson-glib-dev libwayland-dev libwayland-bin
  gnome-shell mutter xdg-desktop-portal-gnome libglib2.0-bin libgdk-pixbuf-2.0-dev
  xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk pipewire slurp
  ibus ibus-gtk3 python3-gi"
# The private KDE desktop (scripts/with-kwin.sh): KWin composes with OpenGL in software
# (Mesa's llvmpipe), its launcher is Python, KDE's portal back end is a Qt Wayland client, and
# KWin draws its windows' title bars and shadows with Breeze, as on every KDE Plasma.
test_packages="$test_packages kwin-wayland libgl1-mesa-dri python3 qtwayland5
  xdg-desktop-portal-kde plasma-wayland-protocols kwin-style-breeze"
# The real screen reader and the speech service it speaks through (tests/support/screen_reader.*).
test_packages="$test_packages orca speech-dispatcher"
bench_packages="$test_packages valgrind"
fuzz_packages="clang libclang-rt-14-dev pkg-config libglib2.0-dev"

case "${1:-run}" in
  run) wanted=$run_packages ;;
  test) wanted=$test_packages ;;
  bench) wanted=$bench_packages ;;
  fuzz) wanted=$fuzz_packages ;;
  *) echo "usage: $0 run|test|bench|fuzz" >&2; exit 2 ;;
esac

missing=()
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These packages are missing and sudo is not installed; as root, run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
