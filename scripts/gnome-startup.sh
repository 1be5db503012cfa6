#!/usr/bin/env bash
# Start-up on GNOME Shell: the program's own choice (X11 through Xwayland, which the shell starts
# on demand for it) against GDK's Wayland backend, from exec to the first frame the shell draws.
# Xwayland is cold only until its first client, so every run has a fresh private desktop
# (scripts/with-gnome.sh) and gives one cold start; prints the medians as benchmark table rows,
# then the single runs. Called by scripts/bench.sh; runs alone on a build with the benchmarks.
#
#   scripts/gnome-startup.sh BUILD_DIR [RUNS]     (RUNS: 7 unless given)
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=lib.sh
. scripts/lib.sh
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-7}

results=$(mktemp)
at_exit 'rm -f "$results"'
for i in $(seq 1 "$runs"); do
  if ! scripts/with-gnome.sh "$build/bench/bench-gnome-startup" "$build/src/huevane" >>"$results" 2>&1; then
    echo "gnome-startup: run $i failed" >&2
  fi
done

awk "$awk_median"'
  /^gnome-startup:/ {
    n++
    for (f = 2; f <= NF; f++) { split($f, kv, "="); v[kv[1], n] = kv[2] }
    both = both " " v["wayland", n] " " v["wayland-after", n]
    cold = cold " " v["cold-x11", n]; warm = warm " " v["x11", n]
  }
  END {
    if (n == 0) {
      print "| Start-up on GNOME Shell, exec to first frame, Xwayland not yet running (the program'\''s own choice, X11) | not measured | | | — | — |"
      exit 1
    }
    w = median(both); c = median(cold); x = median(warm)
    printf "| Start-up on GNOME Shell, exec to first frame, Xwayland not yet running (the program'\''s own choice, X11; the shell starts Xwayland for it) | %.1f ms | %.1f ms (GDK_BACKEND=wayland) | %.2f | — | — |\n", c, w, c / w
    printf "| Start-up on GNOME Shell with Xwayland already running (for information) | %.1f ms | %.1f ms (GDK_BACKEND=wayland) | %.2f | — | — |\n", x, w, x / w
    printf "GNOME Shell start-up, %d fresh desktops; single runs in ms:\n", n
    for (i = 1; i <= n; i++)
      printf "  wayland %s, cold X11 %s, X11 %s, wayland again %s\n", v["wayland", i], v["cold-x11", i], v["x11", i], v["wayland-after", i]
  }' "$results"
