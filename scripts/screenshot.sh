#!/usr/bin/env bash
# Takes docs/screenshot.png: Huevane on a private Xvfb desktop with openbox, a sample palette
# in a temporary HOME, the window cut out with its decorations.
#   scripts/screenshot.sh [OUTPUT.png]     (build directory: $HUEVANE_BUILD_DIR, default build)
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
. scripts/lib.sh
root=$PWD
out=${1:-docs/screenshot.png}
case "$out" in /*) ;; *) out=$root/$out ;; esac
build=${HUEVANE_BUILD_DIR:-build}

if [ "${HUEVANE_SCREENSHOT_INNER:-}" != 1 ]; then
  scripts/install-deps.sh test
  [ -f "$build/build.ninja" ] || meson setup "$build" -Dtests=false -Dbenchmarks=false
  meson compile -C "$build" huevane
  mkdir -p "$(dirname "$out")"
  HUEVANE_SCREENSHOT_INNER=1 HUEVANE_BUILD_DIR=$build NO_AT_BRIDGE=1 \
    exec scripts/with-desktop.sh "$0" "$out"
fi

# On the private desktop from here on.
home=$(mktemp -d)
pid=
finish () {
  [ -z "$pid" ] || stop_processes "$pid"
  rm -rf "$home"
}
at_exit finish

mkdir -p "$home/.config"
cat > "$home/.config/HuevaneColours" <<'EOF'
231 76 60
230 126 34
241 196 15
46 204 113
26 188 156
52 152 219
155 89 182
52 73 94
192 57 43
211 84 0
243 156 18
39 174 96
22 160 133
41 128 185
142 68 173
44 62 80
255 255 255
236 240 241
189 195 199
149 165 166
127 140 141
96 125 139
61 61 61
0 0 0
EOF

HOME=$home "$build/src/huevane" &
pid=$!

window=
for _ in $(seq 1 400); do
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    if xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then window=$w; fi
  done
  [ -n "$window" ] && break
  sleep 0.025
done
if [ -z "$window" ]; then
  echo "screenshot: the Huevane window did not appear" >&2
  exit 1
fi

# The frame: the window's position on the root, widened by the decorations openbox reports.
read -r x y w h < <(xwininfo -id "$window" | awk '
  /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF }
  END { print x, y, w, h }')
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
  sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
geometry="$((w + ${left:-0} + ${right:-0}))x$((h + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))"

# Shoot once the picture has stopped changing: the window has drawn itself.
shot=$home/shot.png previous=$home/previous.png
for _ in $(seq 1 100); do
  import -window root -crop "$geometry" +repage "$shot"
  if [ -f "$previous" ] && [ "$(compare -metric AE "$shot" "$previous" null: 2>&1)" = 0 ]; then
    break
  fi
  mv "$shot" "$previous"
  sleep 0.05
done
convert "$shot" -strip "$out"
echo "wrote $out ($geometry)"
